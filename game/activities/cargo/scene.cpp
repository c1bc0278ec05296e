// The "KKW01" scene: the shared activity frame over a sky, the word's faint picture on a card
// with the repeat button beside it, the slots on a shelf, the letter crates on a conveyor belt,
// the hearts, and the cargo tutorial.
#include "engine/anim/animator.h"
#include "engine/anim/particles.h"
#include "engine/render/texture.h"
#include "engine/ui/bind.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/activities/cargo/controller.h"
#include "game/activity/effects.h"
#include "game/activity/hearts.h"
#include "game/activity/scene_pieces.h"
#include "game/activity/sounds.h"
#include "game/activity/tutorials.h"
#include "game/catalogue/selection_state.h"
#include "game/kit/art.h"
#include "game/kit/widgets.h"

namespace game::cargo {

using engine::AnimationClip;
using engine::Animator;
using engine::Color;
using engine::Ease;
using engine::GameObject;
using engine::Image;
using engine::Scene;
using engine::Vec2;

namespace {

constexpr float kCell = kargoController::kCell;
// Rows from the top: the picture, the slots on their shelf, the crates on the belt. All hang on
// the game panel's centre, so a placed crate stays over its slot on every screen shape.
constexpr float kPictureY = 285;
constexpr float kSlotsY = 40;
constexpr float kCratesY = -205;

const Color kWood = Color::hex(0xB86A26);
const Color kBelt = Color::hex(0x4A4E69);

// A wooden crate with a cream label for its letter, in the house's flat style.
constexpr const char* kCrateSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)"
    R"(<rect x="4" y="5" width="92" height="92" rx="12" fill="#D9893B" stroke="#2B2D42" stroke-width="5"/>)"
    R"(<rect x="11" y="12" width="78" height="78" rx="6" fill="#E8A25A"/>)"
    R"(<path d="M11 31 H89 M11 71 H89" stroke="#B86A26" stroke-width="3"/>)"
    R"(<rect x="21" y="22" width="58" height="58" rx="10" fill="#FFF8E7" stroke="#8A4B14" stroke-width="4"/>)"
    R"(<circle cx="15" cy="16" r="3" fill="#8A4B14"/><circle cx="85" cy="16" r="3" fill="#8A4B14"/>)"
    R"(<circle cx="15" cy="86" r="3" fill="#8A4B14"/><circle cx="85" cy="86" r="3" fill="#8A4B14"/>)"
    R"(</svg>)";

// A crate: the letter label first, the crate picture on the crate itself. It starts closed
// (scale 0) and pops open; a wrong tap shakes it; kargoItemMove glides it into its slot.
GameObject& buildCrate(Scene& scene, const engine::SpritePtr& picture) {
    auto& box = engine::createUiObject(scene, "item", nullptr, {kCell, kCell});
    auto& label = makeLabel(scene, "harf", &box, {kCell * 0.56f, kCell * 0.56f}, "", 80);
    label.minSize = 30;  // a wide letter shrinks to stay on its label
    label.raycastTarget = false;
    label.gameObject().transform().localPosition = {0, -2, 0};
    auto& img = box.addComponent<Image>();
    img.setSprite(picture);
    img.preserveAspect = true;
    box.addComponent<engine::Button>().pressDepth = 0;
    box.addComponent<kargoItemMove>();

    auto& an = box.addComponent<Animator>();
    AnimationClip closed(0.05f);
    closed.scale({{0, {0, 0, 1}}});
    an.addState("kargoItemKapali", closed);
    AnimationClip open(0.32f);
    open.scale({{0, {0, 0, 1}}, {0.32f, {1, 1, 1}, Ease::OutBack}});
    an.addState("kargoItemOpenAnim", open);
    AnimationClip shake(0.36f);
    shake.rotationZ({{0, 0}, {0.06f, 12}, {0.15f, -10}, {0.24f, 7}, {0.3f, -4}, {0.36f, 0}});
    an.addState("kargoItemSalla", shake);
    return box;
}

// An empty slot: a soft square with an outline, where a crate lands.
GameObject& buildSlot(Scene& scene) {
    auto& slot = engine::createUiObject(scene, "konum", nullptr, {kCell, kCell});
    auto& img = slot.addComponent<Image>();
    engine::PanelStyle ps;
    ps.fill = Color(1, 1, 1, 0.55f);
    ps.radius = 26;
    ps.outlineWidth = 5;
    ps.outline = Color(look::kInk.r, look::kInk.g, look::kInk.b, 0.45f);
    img.setPanel(ps);
    img.raycastTarget = false;
    auto& line = engine::createUiObject(scene, "cizgi", &slot, {kCell * 0.5f, 8});
    line.transform().localPosition = {0, -kCell * 0.28f, 0};
    auto& lineImg = line.addComponent<Image>();
    engine::PanelStyle ls;
    ls.fill = Color(look::kInk.r, look::kInk.g, look::kInk.b, 0.3f);
    ls.radius = 4;
    lineImg.setPanel(ls);
    lineImg.raycastTarget = false;
    return slot;
}

Image& strip(Scene& scene, const char* name, GameObject* parent, Vec2 size, Vec2 at, Color fill,
             float radius) {
    auto& obj = engine::createUiObject(scene, name, parent, size);
    obj.transform().localPosition = {at.x, at.y, 0};
    auto& img = obj.addComponent<Image>();
    engine::PanelStyle ps;
    ps.fill = fill;
    ps.radius = radius;
    ps.outlineWidth = 4;
    ps.outline = look::kInk;
    img.setPanel(ps);
    img.raycastTarget = false;
    return img;
}

// The shelf under the slots and the conveyor belt under the crates, with its rollers.
void buildFurniture(Scene& scene, GameObject& table) {
    const float width = kargoController::kRowWidth + 80;
    strip(scene, "raf", &table, {width, 28}, {0, kSlotsY - kCell / 2 - 16}, kWood, 10);
    auto& belt =
        strip(scene, "bant", &table, {width, 44}, {0, kCratesY - kCell / 2 - 24}, kBelt, 22);
    const int rollers = 15;
    for (int i = 0; i < rollers; ++i) {
        auto& r = engine::createUiObject(scene, "makara", &belt.gameObject(), {26, 26});
        r.transform().localPosition = {(i - (rollers - 1) / 2.0f) * (width - 80) / (rollers - 1), 0,
                                       0};
        auto& img = r.addComponent<Image>();
        img.shape = Image::Shape::Ellipse;
        img.panel.fill = Color::hex(0x9A9EB5);
        img.raycastTarget = false;
    }
}

}  // namespace

void buildScene(Scene& scene, const ActivityKind& kind) {
    ActivityScene parts = buildActivityScene(scene, Backdrop::Sky);

    auto& ctrlObj = scene.createObject("kargoController");
    auto& ctrl = ctrlObj.addComponent<kargoController>(kind);
    buildControllerSounds(scene, parts, ctrl, ctrlObj);
    buildPlayPanel(scene, parts, ctrl, DBMenager::csmsName.value_or("Kargo Harfleri"));
    GameObject& table = buildGamePanel(scene, parts, ctrl);
    ctrl.canvas = parts.effects;

    // The picture card and the repeat button beside it.
    auto& card = makePanel(scene, "resimKart", &table, {330, 330}, 40);
    card.getComponent<Image>()->raycastTarget = false;
    card.transform().localPosition = {0, kPictureY, 0};
    auto& picture = engine::createUiObject(scene, "soruImage", &card, {280, 280});
    auto& pictureImg = picture.addComponent<Image>();
    pictureImg.preserveAspect = true;
    pictureImg.raycastTarget = false;
    pictureImg.color = Color(1, 1, 1, 0);
    ctrl.soruImage = &pictureImg;
    auto& repeat =
        makeButton(scene, "sesTekrar", &table, {130, 130}, look::kSuccess, look::kSuccessLip,
                   emoji(scene, "speaker-high-volume", Icon::MusicOn, 128));
    repeat.gameObject().transform().localPosition = {270, kPictureY, 0};
    engine::bindClick(repeat, ctrl, [](kargoController& c) { c.sesTekrar(); });

    buildFurniture(scene, table);
    auto& slots = engine::createUiObject(scene, "konumParent", &table, {10, kCell});
    slots.transform().localPosition = {0, kSlotsY, 0};
    ctrl.konumParent = &slots;
    auto& answers = engine::createUiObject(scene, "cevapYanlisParent", &table, {10, kCell});
    answers.transform().localPosition = {0, kSlotsY, 0};
    ctrl.cevapYanlisParent = &answers;
    auto& crates = engine::createUiObject(scene, "ItemParent", &table, {10, kCell});
    crates.transform().localPosition = {0, kCratesY, 0};
    ctrl.ItemParent = &crates;
    auto& finish = engine::createUiObject(scene, "finishPos", &table, {10, 10});
    finish.transform().localPosition = {0, kSlotsY, 0};
    ctrl.finishPos = &finish;

    const engine::SpritePtr crate =
        engine::Sprite::create(engine::Texture::fromSvg(kCrateSvg, 256), "kargoKutu");
    ctrl.item = [crate](Scene& s) -> GameObject& { return buildCrate(s, crate); };
    ctrl.bosObj = [](Scene& s) -> GameObject& { return buildSlot(s); };
    ctrl.correctFX = cardBurstTemplate(true);
    ctrl.worngFX = cardBurstTemplate(false);
    // Wood dust when a crate opens.
    ctrl.addFX = dustTemplate(
        "addFX",
        {{engine::Color::hex(0xE8A25A), engine::Color::hex(0xFFF8E7), kWood}, 20, 12, 0.3f, 50},
        35);
    ctrl.finishFX = sparkleTemplate();
    ctrl.kalpFX = heartBurstTemplate();

    auto& as = scene.createObject("as_", &ctrlObj).addComponent<engine::AudioSource>();
    as.setRole(engine::AudioRole::Voice);  // the word waits for the tutorial's line
    ctrl.as_ = &as;
    ctrl.yes = sfx("right");
    ctrl.no = sfx("wrong");
    ctrl.finishSound = sfx("confetti");

    buildPauseButton(scene, parts, ctrl);
    Hearts look{3};
    auto& hearts = buildHearts(scene, parts.hud, look, 3, {.row = "canlar"});
    placeAt(hearts, {1, 1}, {-(3 * 88 + 2 * 14) / 2.0f - 190, -90});
    ctrl.canlar = &hearts;

    buildSideMenu(scene, parts, ctrl);
    buildScoreboard(scene, parts, ctrl);

    auto& tutorialObj = scene.createObject("kargoTutorial");
    auto& tutorial = tutorialObj.addComponent<kargoTutorial>(kind);
    buildInfoPanel(scene, parts, tutorial,
                   "Kelimeyi dinle ve resme bak. Harf kutularına kelimedeki sırayla dokun: doğru "
                   "harf yerine uçar. Yanlış dokunuşlar resmi netleştirir ve kalp götürür; üç "
                   "kalp bitince kelime yazılı gösterilir.");
    GameObject& hint = buildTapHint(scene, parts.tutorial, {0, kCratesY});
    buildTutorialPanel(scene, parts, tutorial, {{2, &hint}});
}

}  // namespace game::cargo
