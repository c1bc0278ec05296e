// The "VL01" scene: the shared activity frame over a scrolling sky, the 3 x 3 board, "listen to
// all", the card template and the board's tutorial.
#include "engine/anim/animator.h"
#include "engine/anim/tiled_texture_renderer.h"
#include "engine/ui/bind.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/activities/word_board/controller.h"
#include "game/activity/scene_pieces.h"
#include "game/activity/sounds.h"
#include "game/catalogue/selection_state.h"
#include "game/decor/decor.h"
#include "game/kit/art.h"
#include "game/kit/widgets.h"

namespace game::word_board {

using engine::AnimationClip;
using engine::Animator;
using engine::Color;
using engine::Ease;
using engine::GameObject;
using engine::Image;
using engine::Scene;
using engine::Vec2;

namespace {

constexpr float kCard = 226;
constexpr float kGap = 20;
constexpr float kSunSpeed = 12;  // degrees per second
constexpr float kSunWhirl = 360;
constexpr float kBoardY = 62;  // above the tutorial panel along the bottom
static_assert(kPictureFace == kCard - 56, "the picture face keeps its margin in the card");

// A card: the picture face, the word face (hidden) and the light ring (hidden) on top.
GameObject& buildCard(Scene& scene) {
    auto& card = engine::createUiObject(scene, "kart", nullptr, {kCard, kCard});
    auto& bg = card.addComponent<Image>();
    engine::PanelStyle ps = look::panelStyle(34);
    ps.outlineWidth = 5;
    ps.outline = look::kInk;
    bg.setPanel(ps);
    card.addComponent<engine::Button>().pressDepth = 0;

    auto& picture = engine::createUiObject(scene, "resim", &card, {kCard, kCard});
    auto& pictureImg =
        engine::createUiObject(scene, "resimImg", &picture, {kPictureFace, kPictureFace});
    auto& img = pictureImg.addComponent<Image>();
    img.preserveAspect = true;
    img.raycastTarget = false;

    auto& word = engine::createUiObject(scene, "kelime", &card, {kCard, kCard});
    auto& wordBg = word.addComponent<Image>();
    engine::PanelStyle ws = look::buttonStyle(look::kAccent, look::kAccentLip, 34);
    ws.outlineWidth = 5;
    ws.outline = look::kInk;
    wordBg.setPanel(ws);
    wordBg.raycastTarget = false;
    auto& wordText = engine::createUiObject(scene, "kelimeText", &word, {kCard - 36, kCard - 70});
    auto& text = wordText.addComponent<engine::Text>();
    text.style.size = 60;
    text.style.color = Color::white();
    text.minSize = 26;  // long words shrink to fit the card
    text.raycastTarget = false;
    word.hide();

    auto& ring = engine::createUiObject(scene, "isik", &card, {kCard + 24, kCard + 24});
    auto& ringImg = ring.addComponent<Image>();
    engine::PanelStyle rs;
    rs.fill = Color(1, 0.82f, 0.25f, 0.18f);
    rs.radius = 44;
    rs.outlineWidth = 12;
    rs.outline = look::kStar;
    ringImg.setPanel(rs);
    ringImg.raycastTarget = false;
    ring.hide();

    auto& an = card.addComponent<Animator>();
    an.addState("kartBekle");
    AnimationClip flip(0.24f);
    flip.scale({{0, {0.2f, 1, 1}}, {0.24f, {1, 1, 1}, Ease::Out}});
    an.addState("kartCevir", flip);
    AnimationClip glow(0.3f);
    glow.scale(
        {{0, {1, 1, 1}}, {0.15f, {kGlowScale, kGlowScale, 1}, Ease::Out}, {0.3f, {1, 1, 1}}});
    an.addState("kartParla", glow);
    return card;
}

// Clouds drifting behind the frame: one repeating picture across the top of the view, fitted
// to the screen shape and scrolled as a texture offset. It is drawn before the canvas, whose flat
// sky is switched off so the camera's sky colour shows around it.
void buildScrollingSky(Scene& scene, const ActivityScene& parts) {
    if (auto* flat = parts.background->getComponent<Image>()) flat->setEnabled(false);
    auto& sky = scene.createObject("bulutlar");
    auto& tiles = sky.addComponent<engine::TiledTextureRenderer>();
    tiles.texture = decor::cloudBandTexture();
    tiles.rect = {-0.5f, 0.22f, 1, 0.28f};  // the top quarter of the fitted unit square
    tiles.tiling = {3.2f, 1};
    tiles.sortingOrder = -100;
    sky.addComponent<decor::BacgroundController>();
    sky.addComponent<decor::BackgroundSlider>().speed = 0.012f;

    // A sun in the corner whose rays turn slowly.
    auto& sun = engine::createUiObject(scene, "gunes", parts.background, {220, 220});
    placeAt(sun, {1, 1}, {-170, -120});
    auto& rays = engine::createUiObject(scene, "gunesIsinlari", &sun, {220, 220});
    auto& raysImg = rays.addComponent<Image>();
    raysImg.setSprite(icon(scene, Icon::StarLit, 256));
    raysImg.preserveAspect = true;
    raysImg.raycastTarget = false;
    raysImg.color = Color(1, 1, 1, 0.75f);
    auto& turn = rays.addComponent<decor::RotateAnim>();
    turn.speed = kSunSpeed;
    auto& disc = engine::createUiObject(scene, "gunesYuzu", &sun, {120, 120});
    auto& discImg = disc.addComponent<Image>();
    discImg.shape = Image::Shape::Ellipse;
    discImg.panel.fill = look::kStar;
    discImg.panel.outlineWidth = 5;
    discImg.panel.outline = Color::hex(0xF2A900);  // it takes the press for the sun
    // Holding the sun makes it whirl: something to find for a child who taps around.
    auto& press = sun.addComponent<decor::ClickHandler>();
    press.downEvent = [h = engine::Handle<decor::RotateAnim>(&turn)] {
        if (auto* t = h.get()) t->speed = kSunWhirl;
    };
    press.upEvent = [h = engine::Handle<decor::RotateAnim>(&turn)] {
        if (auto* t = h.get()) t->speed = kSunSpeed;
    };
}

}  // namespace

void buildScene(Scene& scene, const ActivityKind& kind) {
    ActivityScene parts = buildActivityScene(scene, Backdrop::Sky);
    buildScrollingSky(scene, parts);

    auto& ctrlObj = scene.createObject("kelimeTahtasiController");
    auto& ctrl = ctrlObj.addComponent<kelimeTahtasiController>(kind);
    buildControllerSounds(scene, parts, ctrl, ctrlObj);
    buildPlayPanel(scene, parts, ctrl, DBMenager::csmsName.value_or("Resimli Kelimeler"));
    GameObject& table = buildGamePanel(scene, parts, ctrl);

    const Vec2 boardSize{3 * kCard + 2 * kGap, 3 * kCard + 2 * kGap};
    auto& parent = engine::createUiObject(scene, "kartParent", &table, boardSize);
    placeAt(parent, {0.5f, 0.5f}, {-40, kBoardY});
    auto& grid = parent.addComponent<engine::GridLayout>();
    grid.cellSize = {kCard, kCard};
    grid.spacing = {kGap, kGap};
    grid.constraint = engine::GridLayout::Constraint::FixedColumnCount;
    grid.constraintCount = 3;
    grid.childAlignment = engine::GridLayout::Alignment::MiddleCenter;
    ctrl.kartParent = &parent;
    ctrl.kart = [](Scene& s) -> GameObject& { return buildCard(s); };

    // "listen to all", to the right of the board.
    auto& listen = makeButton(scene, "hepsiniDinle", &table, {300, 150}, look::kSuccess,
                              look::kSuccessLip, icon(scene, Icon::MusicOn, 128), "Dinle");
    placeAt(listen.gameObject(), {0.5f, 0.5f}, {boardSize.x / 2 + 150, kBoardY});
    listen.setInteractable(false);
    ctrl.hepsiniDinle = &listen;
    engine::bindClick(listen, ctrl, [](kelimeTahtasiController& c) { c.hepsiniOku(); });

    buildPauseButton(scene, parts, ctrl, "pause");
    buildSideMenu(scene, parts, ctrl);

    auto& voiceAS = scene.createObject("kelimeAS", &ctrlObj).addComponent<engine::AudioSource>();
    voiceAS.setRole(engine::AudioRole::Voice);  // a word waits for the tutorial's line
    ctrl.kelimeAS = &voiceAS;
    auto& tapAS = scene.createObject("tikAS", &ctrlObj).addComponent<engine::AudioSource>();
    ctrl.tikAS = &tapAS;
    ctrl.tik = sfx("tap");

    auto& tutorialObj = scene.createObject("kelimeTahtasiTutorial");
    auto& tutorial = tutorialObj.addComponent<kelimeTahtasiTutorial>();
    const Vec2 firstCard{-40 - boardSize.x / 2 + kCard / 2, kBoardY + boardSize.y / 2 - kCard / 2};
    GameObject& hint = buildTapHint(scene, parts.tutorial, firstCard);
    buildTutorialPanel(scene, parts, tutorial, {{2, &hint}});
}

}  // namespace game::word_board
