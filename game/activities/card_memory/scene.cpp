// The "MGL01" scene: the shared activity frame, the card table, the card template and the
// card memory tutorial.
#include "engine/anim/animator.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/bind.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/activities/card_memory/controller.h"
#include "game/activity/effects.h"
#include "game/activity/scene_pieces.h"
#include "game/activity/sounds.h"
#include "game/activity/tutorials.h"
#include "game/catalogue/selection_state.h"
#include "game/kit/art.h"
#include "game/kit/widgets.h"

namespace game::card_memory {

using engine::AnimationClip;
using engine::Animator;
using engine::Color;
using engine::Ease;
using engine::GameObject;
using engine::Image;
using engine::Scene;
using engine::Vec2;

namespace {

constexpr float kCard = 240;
constexpr float kGap = 30;
constexpr float kTableY = 40;  // above the tutorial panel along the bottom
// With 240 and 180 the picture keeps 30 units free on each side.
static_assert(kPictureSide == kCard - 60, "the picture face keeps its margin in the card");

// A card: the picture face, the word face, and the cover on top. Both faces start hidden; the
// dealer shows one. The flip squeezes the card to an edge and swaps the cover half way.
GameObject& buildCard(Scene& scene) {
    // The order of the children is a contract with controller::deal, which takes child 0 as the
    // picture face and child 1 as the word face, and fills the first child of the one it shows. A
    // new child must therefore come after these two.
    auto& card = engine::createUiObject(scene, "kart", nullptr, {kCard, kCard});
    auto& face = card.addComponent<Image>();
    face.setPanel(look::panelStyle(34));
    card.addComponent<engine::Button>().pressDepth = 0;

    auto& picture = engine::createUiObject(scene, "resim", &card, {kCard, kCard});
    auto& pictureImg =
        engine::createUiObject(scene, "resimImg", &picture, {kPictureSide, kPictureSide});
    auto& img = pictureImg.addComponent<Image>();
    img.preserveAspect = true;
    // The card's own Button takes the taps, so the pieces lying over it are kept from catching
    // them.
    img.raycastTarget = false;
    picture.hide();

    auto& word = engine::createUiObject(scene, "kelime", &card, {kCard, kCard});
    // The word gets a box of 204 x 180 units inside the 240 unit card.
    auto& wordText = engine::createUiObject(scene, "kelimeText", &word, {kCard - 36, kCard - 60});
    auto& text = wordText.addComponent<engine::Text>();
    text.style.size = 62;
    text.style.color = look::kInk;
    text.minSize = 34;
    text.raycastTarget = false;
    word.hide();

    // Added after the faces so that it lies over them. The flip clips find this object by the name
    // "kapak", so the two must change together.
    auto& cover = engine::createUiObject(scene, "kapak", &card, {kCard, kCard});
    auto& coverImg = cover.addComponent<Image>();
    engine::PanelStyle cs = look::buttonStyle(look::kAccent, look::kAccentLip, 34);
    cs.outlineWidth = 5;
    cs.outline = look::kInk;
    coverImg.setPanel(cs);
    coverImg.raycastTarget = false;
    auto& mark = engine::createUiObject(scene, "kapakYildiz", &cover, {120, 120});
    auto& markImg = mark.addComponent<Image>();
    markImg.setSprite(icon(scene, Icon::StarLit, 128));
    markImg.preserveAspect = true;
    markImg.raycastTarget = false;
    markImg.color = Color(1, 1, 1, 0.9f);

    auto& an = card.addComponent<Animator>();
    // This state has no clip, so a card resting in it keeps the look it was built with, cover
    // included.
    an.addState("kartBekle");
    auto flip = [](bool open) {
        AnimationClip clip(0.3f);
        // The width shrinks to 0.02 of its size at 0.15 s, about 5 of 240 units, and is back to
        // full at 0.3 s. Both clips start and end at full scale, so either can follow the other
        // without a jump.
        clip.scale(
            {{0, {1, 1, 1}}, {0.15f, {0.02f, 1, 1}, Ease::In}, {0.3f, {1, 1, 1}, Ease::Out}});
        clip.active({{0, !open}, {0.15f, !open}, {0.151f, open ? false : true}}, "kapak");
        return clip;
    };
    an.addState("itemKapakOpen", flip(true));
    an.addState("itemKapakClose", flip(false));
    return card;
}

}  // namespace

void buildScene(Scene& scene, const ActivityKind& kind) {
    // Comes first because the panels, buttons and sounds below are all attached to these parts.
    ActivityScene parts = buildActivityScene(scene, Backdrop::Sky);

    auto& ctrlObj = scene.createObject("controller");
    auto& ctrl = ctrlObj.addComponent<controller>(kind);
    buildControllerSounds(scene, parts, ctrl, ctrlObj);
    // The fallback title serves only when no name is set; a name that is set but empty is used as
    // it is.
    const std::string title = DBMenager::csmsName.value_or("Hafıza Kartları");
    buildPlayPanel(scene, parts, ctrl, title);
    GameObject& table = buildGamePanel(scene, parts, ctrl);

    // Four columns and two rows of cards with gaps between them: 4 * 240 + 3 * 30 = 1050 wide and
    // 2 * 240 + 30 = 510 high.
    const Vec2 tableSize{4 * kCard + 3 * kGap, 2 * kCard + kGap};
    auto& parent = engine::createUiObject(scene, "itemParent", &table, tableSize);
    placeAt(parent, {0.5f, 0.5f}, {0, kTableY});
    auto& grid = parent.addComponent<engine::GridLayout>();
    grid.cellSize = {kCard, kCard};
    grid.spacing = {kGap, kGap};
    grid.constraint = engine::GridLayout::Constraint::FixedColumnCount;
    // Eight cards fill two rows of four: the pictures are dealt first and take the first row, the
    // words the second, until the shuffle.
    grid.constraintCount = 4;
    grid.childAlignment = engine::GridLayout::Alignment::MiddleCenter;
    // The controller deals nothing while itemParent or item is unset, so both are filled in here,
    // before play can begin.
    ctrl.itemParent = &parent;
    // The lambda captures nothing and builds into the scene it is given, so it holds no reference
    // to the locals of this function.
    ctrl.item = [](Scene& s) -> GameObject& { return buildCard(s); };
    ctrl.correctFX = cardBurstTemplate(true);
    ctrl.wrongFX = cardBurstTemplate(false);

    auto& pauseBtn = buildPauseButton(scene, parts, ctrl, "pauseBtn");
    ctrl.pauseBtn = &pauseBtn;
    buildSideMenu(scene, parts, ctrl);
    buildScoreboard(scene, parts, ctrl);

    auto& as = scene.createObject("_as", &ctrlObj).addComponent<engine::AudioSource>();
    ctrl._as = &as;
    ctrl.yes = sfx("right");
    ctrl.no = sfx("wrong");
    ctrl.flip = sfx("whoosh");

    // The activity's information panel: what the game is about, for a grown-up nearby.
    InfoPanelLook infoLook;
    infoLook.size = {1100, 560};
    // The text box leaves 160 units of the panel's width and 180 of its height free.
    infoLook.textSize = {940, 380};
    infoLook.fontSize = 46;
    infoLook.textY = -10;
    infoLook.closeSide = 110;
    infoLook.closeAt = {490, 220};
    infoLook.overTutorial = false;
    buildInfoPanel(scene, parts, ctrl,
                   "Kartlar beş saniye açık kalır, sonra kapanır. İki kart aç: resim ve kelimesi "
                   "aynıysa eşi buldun! Her üç yanlış eşleşme bir eşi götürür.",
                   infoLook);

    auto& tutorialObj = scene.createObject("kartTutorial");
    auto& tutorial = tutorialObj.addComponent<kartTutorial>(kind);
    // The hand points at the first card of the table.
    const Vec2 firstCard{-tableSize.x / 2 + kCard / 2, kTableY + tableSize.y / 2 - kCard / 2};
    // Built before the tutorial panel, which is given its address.
    GameObject& hint = buildTapHint(scene, parts.tutorial, firstCard);
    buildTutorialPanel(scene, parts, tutorial, {{3, &hint}});
}

}  // namespace game::card_memory
