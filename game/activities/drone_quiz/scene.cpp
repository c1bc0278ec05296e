// The "DQQ01" scene: the shared activity frame over a sky, three drones that rise from below the
// field carrying a picture each, the trigger above the field where they leave, the hearts, the
// repeat button, the aiming mark and the drone quiz tutorial.
#include "engine/anim/animator.h"
#include "engine/anim/particles.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/ui/bind.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/activities/drone_quiz/controller.h"
#include "game/activities/drone_quiz/drone.h"
#include "game/activity/effects.h"
#include "game/activity/hearts.h"
#include "game/activity/scene_pieces.h"
#include "game/activity/sounds.h"
#include "game/activity/tutorials.h"
#include "game/catalogue/selection_state.h"
#include "game/decor/decor.h"
#include "game/kit/art.h"
#include "game/kit/widgets.h"

namespace game::drone_quiz {

using engine::AnimationClip;
using engine::Animator;
using engine::Color;
using engine::Ease;
using engine::GameObject;
using engine::Image;
using engine::Scene;
using engine::Vec2;
using engine::Vec3;

namespace {

// Drone size and where the three start, in canvas reference units (1080 to the view height).
// They start below the field one after another, 350 units (2.2 s of lift) apart, so each escape
// through the trigger comes after the previous one's cool-down.
constexpr Vec2 kDrone{300, 340};
constexpr Vec3 kSpawn[3] = {{-560, -720, 0}, {0, -1070, 0}, {560, -1420, 0}};
// The trigger's lower edge: a drone touching it has mostly left the top of the view.
constexpr float kExitEdge = 610;

Image& shape(Scene& scene, const char* name, GameObject* parent, Vec2 size, Vec2 at,
             Image::Shape kind, Color fill, bool raycast = false) {
    auto& obj = engine::createUiObject(scene, name, parent, size);
    obj.transform().localPosition = {at.x, at.y, 0};
    auto& img = obj.addComponent<Image>();
    img.shape = kind;
    img.panel.fill = fill;
    img.panel.radius = std::min(size.x, size.y) / 2;
    img.raycastTarget = raycast;
    return img;
}

// A drone: child 0 the rotor arm with its propellers, child 1 the body with its camera eye,
// child 2 the picture card (child 0 the card, child 1 the picture).
GameObject& buildDrone(Scene& scene, const std::string& name, Color face, Color lip) {
    auto& drone = engine::createUiObject(scene, name, nullptr, kDrone);
    auto& body = drone.addComponent<engine::Rigidbody2D>();
    body.setFreezeRotation(true);
    auto& box = drone.addComponent<engine::BoxCollider2D>();
    box.size = Vec2{kDrone.x - 40, kDrone.y - 20};
    box.setTrigger(true);
    drone.addComponent<engine::Button>().pressDepth = 0;
    drone.addComponent<targetMovement>();

    auto& rotor = engine::createUiObject(scene, "pervaneler", &drone, {300, 70});
    rotor.transform().localPosition = {0, 136, 0};
    shape(scene, "kol", &rotor, {236, 16}, {0, -8}, Image::Shape::Panel, look::kInk);
    for (float x : {-112.0f, 112.0f}) {
        shape(scene, x < 0 ? "direkSol" : "direkSag", &rotor, {14, 30}, {x, 2}, Image::Shape::Panel,
              look::kInk);
        auto& blade = shape(scene, x < 0 ? "pervaneSol" : "pervaneSag", &rotor, {128, 26}, {x, 18},
                            Image::Shape::Ellipse, Color::hex(0xDDE7F0));
        blade.panel.outlineWidth = 4;
        // Spinning about the vertical axis reads as a propeller's blur.
        blade.gameObject().addComponent<decor::rotate>();
    }

    auto& hull = engine::createUiObject(scene, "govde", &drone, {190, 92});
    hull.transform().localPosition = {0, 90, 0};
    auto& hullImg = hull.addComponent<Image>();
    engine::PanelStyle hs = look::buttonStyle(face, lip, 40);
    hs.outlineWidth = 5;
    hs.outline = look::kInk;
    hullImg.setPanel(hs);
    auto& eye = shape(scene, "goz", &hull, {52, 52}, {0, 6}, Image::Shape::Ellipse, Color::white());
    eye.panel.outlineWidth = 4;
    shape(scene, "gozBebek", &eye.gameObject(), {24, 24}, {0, 0}, Image::Shape::Ellipse,
          look::kInk);
    shape(scene, "isik", &hull, {14, 14}, {-62, 14}, Image::Shape::Ellipse, look::kStar);
    shape(scene, "isik2", &hull, {14, 14}, {62, 14}, Image::Shape::Ellipse, look::kStar);

    auto& holder = engine::createUiObject(scene, "resimTasiyici", &drone, {236, 236});
    holder.transform().localPosition = {0, -48, 0};
    auto& card = engine::createUiObject(scene, "kart", &holder, {236, 236});
    card.addComponent<Image>().setPanel(look::panelStyle(40));
    auto& picture = engine::createUiObject(scene, "resim", &holder, {kPictureSide, kPictureSide});
    auto& pictureImg = picture.addComponent<Image>();
    pictureImg.preserveAspect = true;
    pictureImg.raycastTarget = false;
    return drone;
}

// The aiming mark: four short bars around a dot, over the drones, taking no taps.
GameObject& buildCrosshair(Scene& scene, GameObject* canvas) {
    auto& mark = engine::createUiObject(scene, "crosshair", canvas, {120, 120});
    const Color ink(look::kInk.r, look::kInk.g, look::kInk.b, 0.85f);
    struct Bar {
        const char* name;
        Vec2 size, at;
    };
    for (const Bar& b : {Bar{"ust", {12, 34}, {0, 38}}, Bar{"alt", {12, 34}, {0, -38}},
                         Bar{"sol", {34, 12}, {-38, 0}}, Bar{"sag", {34, 12}, {38, 0}}}) {
        auto& img = shape(scene, b.name, &mark, b.size, b.at, Image::Shape::Panel, ink);
        img.panel.outlineWidth = 3;
        img.panel.outline = Color(1, 1, 1, 0.9f);
    }
    auto& ring =
        shape(scene, "halka", &mark, {64, 64}, {0, 0}, Image::Shape::Ellipse, Color(1, 1, 1, 0));
    ring.panel.outlineWidth = 6;
    ring.panel.outline = Color(look::kError.r, look::kError.g, look::kError.b, 0.9f);
    shape(scene, "nokta", &mark, {14, 14}, {0, 0}, Image::Shape::Ellipse, look::kError);
    mark.addComponent<crosshair>();
    return mark;
}

engine::Template poofTemplate() {
    engine::ParticleSettings s;
    s.count = 14;
    s.lifetimeMin = 0.5f;
    s.lifetimeMax = 0.9f;
    s.speedMin = 60;
    s.speedMax = 160;
    s.gravity = {0, 40};
    s.drag = 2.0f;
    s.sizeMin = 60;
    s.sizeMax = 100;
    s.endSizeFactor = 1.6f;
    s.palette = {Color::white(), Color::hex(0xE6ECF2), Color::hex(0xCBD5DF)};
    s.startTint = Color(1, 1, 1, 0.95f);
    s.shape = engine::ParticleShape::Circle;
    s.emission = engine::EmissionShape::Circle;
    s.emissionRadius = 50;
    return burstTemplate("poofFX", s, 45);
}

}  // namespace

void buildScene(Scene& scene, const ActivityKind& kind) {
    ActivityScene parts = buildActivityScene(scene, Backdrop::Sky);
    GameObject* canvas = parts.canvas;

    auto& ctrlObj = scene.createObject("gameController");
    auto& ctrl = ctrlObj.addComponent<gameManager>(kind);
    buildControllerSounds(scene, parts, ctrl, ctrlObj);
    buildPlayPanel(scene, parts, ctrl, DBMenager::csmsName.value_or("Drone Avı"));
    buildGamePanel(scene, parts, ctrl);

    // The flying layer sits in the canvas right over the field: spawn points (drones are put in
    // front of them), the exit trigger, then the aiming mark over the drones.
    int layer = parts.play->siblingIndex() + 1;
    engine::Handle<GameObject>* spawns[3] = {&ctrl.spawnPoint1, &ctrl.spawnPoint2,
                                             &ctrl.spawnPoint3};
    for (int i = 0; i < 3; ++i) {
        auto& sp =
            engine::createUiObject(scene, "spawnPoint" + std::to_string(i + 1), canvas, {10, 10});
        sp.transform().localPosition = kSpawn[i];
        sp.setSiblingIndex(layer++);
        *spawns[i] = &sp;
    }
    auto& exit = engine::createUiObject(scene, "tetikDelete", canvas, {6000, 600});
    exit.transform().localPosition = {0, kExitEdge + 300, 0};
    exit.addComponent<engine::BoxCollider2D>().setTrigger(true);
    exit.setSiblingIndex(layer++);
    buildCrosshair(scene, canvas).setSiblingIndex(layer++);

    ctrl.hedef1 = [](Scene& s) -> GameObject& {
        return buildDrone(s, "drone1", look::kPrimary, look::kPrimaryLip);
    };
    ctrl.hedef2 = [](Scene& s) -> GameObject& {
        return buildDrone(s, "drone2", look::kAccent, look::kAccentLip);
    };
    ctrl.hedef3 = [](Scene& s) -> GameObject& {
        return buildDrone(s, "drone3", Color::hex(0x4FA3E0), Color::hex(0x2D77B3));
    };
    ctrl.wrongFX = cardBurstTemplate(false);
    ctrl.poofFX = poofTemplate();

    auto& gs = scene.createObject("gs", &ctrlObj).addComponent<engine::AudioSource>();
    auto& es = scene.createObject("es", &ctrlObj).addComponent<engine::AudioSource>();
    gs.setRole(engine::AudioRole::Voice);  // the question's word waits for the tutorial
    ctrl.gs = &gs;
    ctrl.es = &es;
    ctrl.dogruClip = sfx("right");
    ctrl.yanlisClip = sfx("wrong");

    buildPauseButton(scene, parts, ctrl);

    // The play HUD: the repeat button, the instruction and the hearts, shown once play starts.
    auto& hud = makeStretched(scene, "playcanvas", parts.hud);
    auto& repeat =
        makeButton(scene, "playQuestionSound", &hud, {120, 120}, look::kSuccess, look::kSuccessLip,
                   emoji(scene, "speaker-high-volume", Icon::MusicOn, 128));
    placeAt(repeat.gameObject(), {0, 1}, {244, -90});
    engine::bindClick(repeat, ctrl, [](gameManager& c) { c.playQuestionSound(); });
    auto& bubble = makePanel(scene, "yonergePanel", &hud, {900, 96}, 40);
    bubble.getComponent<Image>()->raycastTarget = false;
    placeAt(bubble, {0.5f, 1}, {0, -90});
    auto& instruction = makeLabel(scene, "yonergeText", &bubble, {860, 80}, "", 46);
    bubble.hide();
    ctrl.yonergeText = &instruction;
    auto& yonergeAS = scene.createObject("yonergeAS", &hud).addComponent<engine::AudioSource>();
    // The instruction is heard when the play HUD comes up.
    yonergeAS.playOnAwake = true;
    yonergeAS.setRole(engine::AudioRole::Voice);
    ctrl.yonergeAS = &yonergeAS;
    ctrl.yonergeSes = voice("yonergeDrone-1.mp3");

    auto& hearts = buildHearts(scene, &hud, ctrl.hearts, 3);
    placeAt(hearts, {1, 1}, {-(3 * 88 + 2 * 14) / 2.0f - 190, -90});
    ctrl.lc0 = ctrl.hearts.icons[0];
    ctrl.lc1 = ctrl.hearts.icons[1];
    ctrl.lc2 = ctrl.hearts.icons[2];
    hud.hide();
    ctrl.playcanvas = &hud;

    buildSideMenu(scene, parts, ctrl);
    // This activity does not hide the side menu's cover at start: the scene starts with it hidden.
    if (GameObject* cover = ctrl.solMenu->child(0)) cover->hide();

    buildScoreboard(scene, parts, ctrl);
    // The grading pictures go in this activity's order (0 low .. 2 high) and are set by the star
    // sequence, not by the end itself.
    ctrl.scoreSprites = {ctrl.scoreSprite[2], ctrl.scoreSprite[1], ctrl.scoreSprite[0]};
    ctrl.scoreSprite.clear();
    if (ctrl.scoreImage) ctrl.scoreImage->setSprite(ctrl.scoreSprites[0]);

    auto& tutorialObj = scene.createObject("droneTutorial");
    auto& tutorial = tutorialObj.addComponent<droneTutorial>(kind);
    tutorial.controller = &ctrlObj;
    buildInfoPanel(
        scene, parts, tutorial,
        "Bir kelime duyulur ve üç drone yükselir. Duyduğun kelimenin resmini taşıyan drone'a "
        "dokun. Yanlış dokunuş ya da kaçan dronelar bir kalp götürür; üç kalp bitince oyun biter.");
    GameObject& hint = buildTapHint(scene, parts.tutorial, {0, -60});
    buildTutorialPanel(scene, parts, tutorial, {{2, &hint}});
}

}  // namespace game::drone_quiz
