// The "SR01" scene: the shared activity frame over a sky, the ground, two targets on wooden posts,
// the wooden sling with its two bands and the aiming preview, the word with its repeat button,
// the hearts and the slingshot tutorial. Positions are world units (the view is 10 tall),
// turned into canvas reference units where the objects are made.
#include "engine/anim/animator.h"
#include "engine/anim/line_renderer.h"
#include "engine/anim/particles.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/ui/bind.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/activities/slingshot/controller.h"
#include "game/activities/slingshot/sling.h"
#include "game/activity/effects.h"
#include "game/activity/hearts.h"
#include "game/activity/scene_pieces.h"
#include "game/activity/sounds.h"
#include "game/activity/tutorials.h"
#include "game/catalogue/selection_state.h"
#include "game/kit/art.h"
#include "game/kit/palette.h"
#include "game/kit/widgets.h"

namespace game::slingshot {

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

// Canvas reference units per world unit (1080 to the 10 units of the view's height).
constexpr float kRef = 108;

// The ground's top edge; the sling and the posts stand on it.
constexpr float kGroundTop = -3.2f;
// The ground reaches far beyond the view both ways, so every ball lands somewhere.
constexpr float kGroundHalfWidth = 100;

// The sling: its trunk, the fork where the arms part, the two strip ends at the arm tips, the
// centre between them, the pouch at rest (a little behind and below the centre) and the pull
// marker on the pulling side, 2.2 from the centre.
constexpr float kSlingX = -5.6f;
constexpr float kForkY = -2.15f;
constexpr Vec2 kTipBack{-5.95f, -0.85f};
constexpr Vec2 kTipFront{-5.25f, -0.85f};
constexpr Vec2 kCenter{-5.6f, -0.85f};
constexpr Vec2 kIdle{-5.68f, -1.0f};
constexpr float kPullMarkerX = kCenter.x - 2.2f;
constexpr float kBottomBoundary = -2.7f;
constexpr float kForce = 7;
constexpr float kBallOffset = 0.1f;
constexpr float kBallSide = 76;  // reference units

// The two targets, side by side on their posts.
constexpr Vec3 kTargetAt[2] = {{0.9f, -0.35f, 0}, {4.9f, -0.35f, 0}};
constexpr float kTargetSide = 216;  // reference units

const Color kWood = Color::hex(0xB7793E);
const Color kWoodDark = Color::hex(0x8A5628);
const Color kBand = Color::hex(0x8C3B2E);
const Color kStone = Color::hex(0x9AA5B1);

GameObject& uiAt(Scene& scene, const std::string& name, GameObject* parent, Vec2 sizeRef,
                 Vec2 atWorld) {
    auto& obj = engine::createUiObject(scene, name, parent, sizeRef);
    // The canvas is fitted to the view as soon as it is made, so world positions hold here.
    obj.transform().setPosition({atWorld.x, atWorld.y, 0});
    return obj;
}

Image& panel(GameObject& obj, Color fill, float radius, float outline = 4, Color lip = {},
             float lipHeight = 0) {
    auto& img = obj.addComponent<Image>();
    engine::PanelStyle s;
    s.fill = fill;
    s.radius = radius;
    s.outlineWidth = outline;
    s.outline = look::kInk;
    s.lip = lip;
    s.lipHeight = lipHeight;
    img.setPanel(s);
    img.raycastTarget = false;
    return img;
}

Image& ellipse(GameObject& obj, Color fill, float outline = 0) {
    auto& img = obj.addComponent<Image>();
    img.shape = Image::Shape::Ellipse;
    img.panel.fill = fill;
    img.panel.outlineWidth = outline;
    img.panel.outline = look::kInk;
    img.raycastTarget = false;
    return img;
}

// A wooden stick from `from` to `to` (world units), `widthRef` thick.
GameObject& stick(Scene& scene, const std::string& name, GameObject* parent, Vec2 from, Vec2 to,
                  float widthRef) {
    const Vec2 d = to - from;
    const float len = d.length() * kRef;
    auto& obj = uiAt(scene, name, parent, {widthRef, len + widthRef * 0.5f}, (from + to) * 0.5f);
    obj.transform().localRotationZ = std::atan2(-d.x, d.y) * 57.2957795f;
    panel(obj, kWood, widthRef / 2, 5);
    return obj;
}

engine::LineRenderer& line(Scene& scene, const std::string& name, GameObject* parent, float width,
                           Color color) {
    auto& obj = scene.createObject(name, parent);
    auto& l = obj.addComponent<engine::LineRenderer>();
    l.useWorldSpace = true;
    l.setWidth(width);
    l.setColor(color);
    return l;
}

// A target: the orange board (its trigger area, tagged "Item"), child 0 the cream card, child 1
// the picture (a question mark until the turn fills it). "itemOpenAnim" turns it to face the
// pupil.
GameObject& buildTarget(Scene& scene) {
    auto& target = engine::createUiObject(scene, "hedef", nullptr, {kTargetSide, kTargetSide});
    target.tag = "Item";
    panel(target, look::kPrimary, 44, 5, look::kPrimaryLip, 10);
    target.addComponent<engine::BoxCollider2D>().setTrigger(true);
    auto& card =
        engine::createUiObject(scene, "kart", &target, {kTargetSide - 40, kTargetSide - 40});
    card.transform().localPosition = {0, 4, 0};
    panel(card, look::kPanel, 30, 4);
    auto& picture =
        engine::createUiObject(scene, "resim", &target, {kTargetSide - 76, kTargetSide - 76});
    picture.transform().localPosition = {0, 4, 0};
    auto& img = picture.addComponent<Image>();
    img.setSprite(emoji(scene, "red-question-mark", Icon::Info, 160));
    img.preserveAspect = true;
    img.raycastTarget = false;

    auto& an = target.addComponent<Animator>();
    AnimationClip closed(0.3f);
    closed.scale({{0, {0.4f, 0.4f, 1}}, {0.3f, {1, 1, 1}, Ease::Out}});
    an.addState("itemIdle", closed);
    AnimationClip open(0.35f);
    open.scale({{0, {0.05f, 1, 1}}, {0.25f, {1.08f, 1.08f, 1}, Ease::Out}, {0.35f, {1, 1, 1}}});
    an.addState("itemOpenAnim", open);
    return target;
}

// A round stone with a light spot; its collider is a trigger the size of the stone.
GameObject& buildBall(Scene& scene, const engine::Template& poof) {
    auto& ball = engine::createUiObject(scene, "top", nullptr, {kBallSide, kBallSide});
    ellipse(ball, kStone, 5);
    auto& spot = engine::createUiObject(scene, "parlak", &ball, {24, 16});
    spot.transform().localPosition = {12, 15, 0};
    ellipse(spot, Color(1, 1, 1, 0.75f));
    auto& rb = ball.addComponent<engine::Rigidbody2D>();
    rb.setFreezeRotation(true);
    ball.addComponent<engine::CircleCollider2D>().setTrigger(true);
    auto& bc = ball.addComponent<ballController>();
    bc.poofFx = poof;
    bc.poofSound = sfx("pop");
    return ball;
}

// Two far hills behind the field, paler than the grass in front.
void buildHills(Scene& scene, GameObject* layer) {
    struct Hill {
        const char* name;
        Vec2 at, size;
        Color fill;
    };
    for (const Hill& h : {Hill{"tepeUzak1", {-3.2f, kGroundTop}, {10, 2.8f}, Color::hex(0xB9E8AE)},
                          Hill{"tepeUzak2", {5.8f, kGroundTop}, {9, 2.2f}, Color::hex(0xA6DF98)}}) {
        auto& hill = uiAt(scene, h.name, layer, {h.size.x * kRef, h.size.y * kRef}, h.at);
        ellipse(hill, h.fill);
    }
}

// The ground: an invisible body far wider than any view, tagged "Platform", and the grass the
// pupil sees across the screen's width below the ground line.
void buildGround(Scene& scene, GameObject* layer) {
    auto& body =
        uiAt(scene, "zemin", layer, {2 * kGroundHalfWidth * kRef, 10 * kRef}, {0, kGroundTop - 5});
    body.tag = "Platform";
    body.addComponent<engine::BoxCollider2D>();

    auto& grass = engine::createUiObject(scene, "cimen", layer);
    engine::RectTransform::of(grass).setOffsets(
        {0, 0.5f}, {1, 0.5f}, {-20, kGroundTop * kRef - 800}, {20, kGroundTop * kRef});
    // Flat colours: a plain fill is kept as one colour per tile, nearly free to draw.
    auto& g = grass.addComponent<Image>();
    g.shape = Image::Shape::Panel;
    g.panel.fill = look::kGrass;
    g.panel.radius = 0;
    g.raycastTarget = false;
    auto& edge = engine::createUiObject(scene, "cimenKenar", &grass);
    engine::RectTransform::of(edge).setOffsets({0, 1}, {1, 1}, {0, -22}, {0, 0});
    auto& e = edge.addComponent<Image>();
    e.shape = Image::Shape::Panel;
    e.panel.fill = look::kGrassDark;
    e.panel.radius = 0;
    e.raycastTarget = false;
}

// The sling: the touchable area with SlingShot on it, the wooden fork in front of the back band,
// the balls between the two bands, the front arm over them, and its markers.
SlingShot& buildSling(Scene& scene, GameObject* layer, engine::LineRenderer& preview,
                      const engine::Template& poof) {
    auto& sling = uiAt(scene, "slingShot", layer, {320, 400}, {kSlingX, -1.35f});
    auto& area = sling.addComponent<Image>();
    area.color = Color(1, 1, 1, 0);  // the touch area is seen through
    area.raycastTarget = true;
    auto& shooter = sling.addComponent<SlingShot>();
    sling.addComponent<engine::AudioSource>();
    GameObject* s = &sling;

    auto marker = [&](const std::string& name, Vec2 at) -> GameObject& {
        return uiAt(scene, name, s, {10, 10}, at);
    };

    auto& shadow = marker("golge", {kSlingX, kGroundTop + 0.02f});
    engine::RectTransform::of(shadow).sizeDelta = {150, 30};
    ellipse(shadow, Color(0.17f, 0.18f, 0.26f, 0.25f));
    stick(scene, "sapanGovde", s, {kSlingX, kGroundTop + 0.05f}, {kSlingX, kForkY}, 40);
    stick(scene, "sapanKolArka", s, {kSlingX, kForkY}, kTipBack, 32);

    engine::LineRenderer& back = line(scene, "lastikArka", s, 0.13f, kBand);
    auto& balls = uiAt(scene, "toplar", s, {10, 10}, {0, 0});
    engine::LineRenderer& front = line(scene, "lastikOn", s, 0.15f, kBand);

    stick(scene, "sapanKolOn", s, {kSlingX, kForkY}, kTipFront, 32);
    for (const Vec2& tip : {kTipBack, kTipFront}) {
        auto& cap = marker(tip.x < kSlingX ? "ucArka" : "ucOn", tip);
        engine::RectTransform::of(cap).sizeDelta = {40, 40};
        ellipse(cap, kWoodDark, 4);
    }

    shooter.lineRenderers = {&back, &front};
    shooter.stripPositions = {&marker("stripArka", kTipBack), &marker("stripOn", kTipFront)};
    shooter.center = &marker("center", kCenter);
    shooter.idlePositions = &marker("idlePositions", kIdle);
    shooter.sagDuvar = &marker("sagDuvar", {kPullMarkerX, kCenter.y});
    shooter.bottomBoundary = kBottomBoundary;
    shooter.force = kForce;
    shooter.ballPositionOffset = kBallOffset;
    shooter.trajectory = &preview;
    shooter.ballParent = &balls;
    shooter.ballItem = [poof](Scene& sc) -> GameObject& { return buildBall(sc, poof); };
    shooter.shotSound = sfx("whoosh");
    shooter.pullSound = sfx("tap");
    return shooter;
}

}  // namespace

void buildScene(Scene& scene, const ActivityKind& kind) {
    ActivityScene parts = buildActivityScene(scene, Backdrop::Sky);
    GameObject* play = parts.play;

    auto& ctrlObj = scene.createObject("silingShotController");
    auto& ctrl = ctrlObj.addComponent<silingShotController>(kind);
    buildControllerSounds(scene, parts, ctrl, ctrlObj);
    buildPlayPanel(scene, parts, ctrl, DBMenager::csmsName.value_or("Sapan"));

    // Drawing order in the play layer: the far hills, then the preview, so the ground, the
    // posts and the boards cover where it goes; then the ground, the posts, the targets, the
    // sling.
    buildHills(scene, play);
    engine::LineRenderer& preview = line(scene, "trajectory", play, 0.09f, Color::white());
    preview.startColor = Color(1, 1, 1, 0.95f);
    preview.endColor = Color(1, 1, 1, 0.15f);
    preview.endWidth = 0.03f;

    buildGround(scene, play);
    for (int i = 0; i < 2; ++i) {
        const Vec3& at = kTargetAt[i];
        const float top = at.y - kTargetSide / kRef / 2 + 0.1f;
        auto& post = stick(scene, "direk" + std::to_string(i + 1), play, {at.x, kGroundTop + 0.05f},
                           {at.x, top}, 38);
        post.getComponent<Image>()->panel.fill = kWood;
        ctrl.itemParentPos[static_cast<size_t>(i)] = at;
    }
    auto& targets = engine::createUiObject(scene, "itemParent", play, {10, 10});
    ctrl.itemParent = &targets;
    ctrl.item = [](Scene& s) -> GameObject& { return buildTarget(s); };
    ctrl.correctFx = cardBurstTemplate(true);
    ctrl.wrongFx = cardBurstTemplate(false);

    // Dust and grass thrown up where a ball lands.
    buildSling(scene, play, preview,
               dustTemplate("toz", {{Color::hex(0xC9A27A), Color::hex(0xE3CFB0), look::kGrass,
                                     look::kGrassDark},
                                    28,
                                    16,
                                    0.4f,
                                    24}));

    auto& soruAS = scene.createObject("soruAS", &ctrlObj).addComponent<engine::AudioSource>();
    soruAS.setRole(engine::AudioRole::Voice);  // the word waits for the tutorial's voice
    ctrl.soruAS = &soruAS;
    ctrl.sfx = &scene.createObject("sfx", &ctrlObj).addComponent<engine::AudioSource>();
    ctrl.yes = sfx("right");
    ctrl.no = sfx("wrong");

    buildPauseButton(scene, parts, ctrl);

    // The word along the top, with its repeat button; it shows once the first word is asked.
    auto& wordPanel = makePanel(scene, "kelimePanel", parts.hud, {560, 130}, 44);
    wordPanel.getComponent<Image>()->raycastTarget = false;
    placeAt(wordPanel, {0.5f, 1}, {-40, -96});
    auto& word = makeLabel(scene, "soruText", &wordPanel, {520, 110}, "", 80);
    ctrl.soruText = &word;
    auto& repeat =
        makeButton(scene, "soruTekrar", &wordPanel, {120, 120}, look::kSuccess, look::kSuccessLip,
                   emoji(scene, "speaker-high-volume", Icon::MusicOn, 128));
    repeat.gameObject().transform().localPosition = {360, 0, 0};
    engine::bindClick(repeat, ctrl, [](silingShotController& c) { c.soruTekrar(); });
    wordPanel.hide();

    HeartNames names;
    names.fullPrefix = "kalp";
    auto& hearts = buildHearts(scene, parts.hud, ctrl.hearts, 3, names);
    placeAt(hearts, {1, 1}, {-(3 * 88 + 2 * 14) / 2.0f - 190, -90});
    // Hearts go from the right end: h1 is the last icon of the row, h3 the first.
    ctrl.h1 = ctrl.hearts.icons[2];
    ctrl.h2 = ctrl.hearts.icons[1];
    ctrl.h3 = ctrl.hearts.icons[0];
    ctrl.h1->name = "h1";
    ctrl.h2->name = "h2";
    ctrl.h3->name = "h3";

    buildSideMenu(scene, parts, ctrl);
    buildScoreboard(scene, parts, ctrl);

    auto& tutorialObj = scene.createObject("silingShotTutorial");
    auto& tutorial = tutorialObj.addComponent<silingShotTutorial>(kind);
    buildInfoPanel(scene, parts, tutorial,
                   "Bir kelime görünür ve duyulur, iki hedefte iki resim açılır. Sapanın lastiğini "
                   "geriye çek, nişan al ve bırak. Doğru resmi vurursan puan kazanırsın; yanlış "
                   "resim bir kalp götürür. Üç kalp bitince oyun biter.");
    GameObject& hint = buildDragHint(scene, parts.tutorial, {kCenter.x * kRef, kCenter.y * kRef},
                                     {(kCenter.x - 1.5f) * kRef, (kCenter.y - 1.0f) * kRef});
    buildTutorialPanel(scene, parts, tutorial, {{2, &hint}});
}

}  // namespace game::slingshot
