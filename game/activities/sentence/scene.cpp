// The "COW01" scene: the shared activity frame with its time bar, the sentence shown after a
// right answer, the tray of word cards ("ItemParent"), the answer row ("konum") with its
// take-back button, the word card template and the sentence tutorial.
#include "engine/anim/animator.h"
#include "engine/physics/box_collider2d.h"
#include "engine/ui/bind.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/activities/sentence/controller.h"
#include "game/activity/effects.h"
#include "game/activity/scene_pieces.h"
#include "game/activity/sounds.h"
#include "game/activity/tutorials.h"
#include "game/catalogue/selection_state.h"
#include "game/kit/art.h"
#include "game/kit/widgets.h"

namespace game::sentence {

using engine::AnimationClip;
using engine::Animator;
using engine::Color;
using engine::Ease;
using engine::GameObject;
using engine::Image;
using engine::Scene;
using engine::Vec2;

namespace {

/// The physics layer of the cards and the row: a card judges only what shares it.
constexpr int kCardLayer = 8;

constexpr Vec2 kCard{220, 120};
constexpr float kTrayGap = 22;
constexpr Vec2 kTray{1640, 3 * kCard.y + 2 * kTrayGap};
constexpr float kTrayY = 92;
constexpr Vec2 kRow{1620, 190};
constexpr float kRowX = -80;
constexpr float kRowY = -262;

GameObject& buildWordCard(Scene& scene) {
    auto& card = engine::createUiObject(scene, "Item", nullptr, kCard);
    card.layer = kCardLayer;
    auto& face = card.addComponent<Image>();
    engine::PanelStyle style = look::panelStyle(26);
    style.fill = Color::hex(0xFFFFFF);
    style.outline = look::kPrimaryLip;
    style.outlineWidth = 5;
    style.lipHeight = 8;
    style.lip = look::kPrimary;
    face.setPanel(style);

    // The word: the card's first child, stretched over the card so it follows every cell size.
    auto& label = engine::createUiObject(scene, "kelime", &card);
    engine::RectTransform::of(label).setOffsets({0, 0}, {1, 1}, {12, 14}, {-12, -8});
    auto& text = label.addComponent<engine::Text>();
    text.style.size = 58;
    text.style.color = look::kInk;
    text.minSize = 20;
    text.raycastTarget = false;

    card.addComponent<engine::BoxCollider2D>().setTrigger(true);
    card.getComponent<engine::BoxCollider2D>()->setEnabled(false);
    card.addComponent<heceCumleDrag>().setEnabled(false);

    auto& an = card.addComponent<Animator>();
    // Dealt: the card pops into the tray.
    AnimationClip dealt(0.25f);
    dealt.scale({{0, {0.4f, 0.4f, 1}}, {0.16f, {1.08f, 1.08f, 1}, Ease::Out}, {0.25f, {1, 1, 1}}});
    an.addState("heceCumleKart", dealt);
    // Ready: a hop and a wiggle, card after card, when the cards may be picked up.
    AnimationClip ready(0.4f);
    ready.scale(
        {{0, {1, 1, 1}}, {0.15f, {1.14f, 1.14f, 1}, Ease::Out}, {0.4f, {1, 1, 1}, Ease::InOut}});
    ready.rotationZ({{0, 0}, {0.12f, -6}, {0.26f, 5}, {0.4f, 0, Ease::InOut}});
    an.addState("heceCumleGirisAnim", ready);
    return card;
}

engine::GridLayout& addGrid(GameObject& parent, Vec2 cell, float gap) {
    auto& grid = parent.addComponent<engine::GridLayout>();
    grid.cellSize = cell;
    grid.spacing = {gap, gap};
    grid.childAlignment = engine::GridLayout::Alignment::MiddleCenter;
    grid.centreLastRow = true;
    return grid;
}

}  // namespace

void buildScene(Scene& scene, const ActivityKind& kind) {
    ActivityScene parts = buildActivityScene(scene, Backdrop::Sky);

    auto& ctrlObj = scene.createObject("heceCumleController");
    auto& ctrl = ctrlObj.addComponent<heceCumleController>(kind);
    buildControllerSounds(scene, parts, ctrl, ctrlObj);
    buildPlayPanel(scene, parts, ctrl, DBMenager::csmsName.value_or("Cümle Kurma"));
    GameObject& board = buildGamePanel(scene, parts, ctrl);

    // The tray: a soft panel with the cards' grid over it.
    auto& trayBack = makePanel(scene, "tepsi", &board, kTray + Vec2{60, 60}, 44);
    if (auto* img = trayBack.getComponent<Image>()) img->raycastTarget = false;
    placeAt(trayBack, {0.5f, 0.5f}, {0, kTrayY});
    auto& tray = engine::createUiObject(scene, "ItemParent", &board, kTray);
    placeAt(tray, {0.5f, 0.5f}, {0, kTrayY});
    addGrid(tray, kCard, kTrayGap);

    // The right sentence, written out over the emptied tray once it is built.
    auto& sentence = makeLabel(scene, "dogruCevapText", &board, {kTray.x - 80, 200}, " ", 112,
                               look::kSuccessLip);
    sentence.minSize = 40;
    placeAt(sentence.gameObject(), {0.5f, 0.5f}, {0, kTrayY});

    // The answer row: a shelf the words are lined up on, with its trigger.
    auto& row = engine::createUiObject(scene, "konum", &board, kRow);
    row.layer = kCardLayer;
    placeAt(row, {0.5f, 0.5f}, {kRowX, kRowY});
    auto& shelf = row.addComponent<Image>();
    engine::PanelStyle rs = look::panelStyle(36);
    rs.fill = Color::hex(0xEDE7FB);
    rs.outline = look::kAccent;
    rs.outlineWidth = 6;
    rs.lipHeight = 12;
    rs.lip = look::kAccentLip;
    shelf.setPanel(rs);
    shelf.raycastTarget = false;
    row.addComponent<engine::BoxCollider2D>().setTrigger(true);
    auto& rowGrid = addGrid(row, kCard, 10);
    rowGrid.constraint = engine::GridLayout::Constraint::FixedColumnCount;
    rowGrid.constraintCount = 5;
    rowGrid.centreLastRow = true;
    auto& konum = row.addComponent<kelimeKonumController>();
    konum.controller = &ctrlObj;
    konum.itemParent = &tray;
    konum.dogruCevapText = &sentence;

    ctrl.itemParent = &tray;
    ctrl.ItemKonum = &row;
    ctrl.Item = [](Scene& s) -> GameObject& { return buildWordCard(s); };

    // Take back: every word on the row goes home.
    auto& back =
        makeButton(scene, "returnButton", &board, {150, 150}, look::kPrimary, look::kPrimaryLip,
                   emoji(scene, "counterclockwise-arrows-button", Icon::Retry, 160));
    placeAt(back.gameObject(), {0.5f, 0.5f}, {kRowX + kRow.x / 2 + 100, kRowY});
    engine::bindClick(back, konum, [](kelimeKonumController& k) { k.yenileButton(); });
    konum.returnButton = &back.gameObject();

    buildPauseButton(scene, parts, ctrl);
    buildTimeBar(scene, parts, ctrl);
    ctrl.maxTime = 240;
    ctrl.currentTime = 240;
    buildSideMenu(scene, parts, ctrl);
    buildScoreboard(scene, parts, ctrl);

    auto& as = scene.createObject("as_", &ctrlObj).addComponent<engine::AudioSource>();
    auto& gs = scene.createObject("gs", &ctrlObj).addComponent<engine::AudioSource>();
    auto& fx = scene.createObject("efektAS", &ctrlObj).addComponent<engine::AudioSource>();
    // The sentence is read as a voice: the music steps back, and it takes turns with the tutorial.
    gs.setRole(engine::AudioRole::Voice);
    konum.as_ = &as;
    konum.gs = &gs;
    konum.efektAS = &fx;
    konum.yes = sfx("right");
    konum.no = sfx("wrong");
    konum.tap = sfx("tap");
    konum.pop = sfx("pop");
    konum.confettiFx = cardBurstTemplate(true);
    konum.wrongFx = cardBurstTemplate(false);

    auto& tutorialObj = scene.createObject("heceCumleTutorial");
    auto& tutorial = tutorialObj.addComponent<heceCumleTutorial>(kind);
    // The hand carries a card from the tray's middle down onto the row.
    GameObject& hint = buildDragHint(scene, parts.tutorial, {0, kTrayY}, {kRowX, kRowY});
    buildTutorialPanel(scene, parts, tutorial, {{2, &hint}});
    buildInfoPanel(scene, parts, tutorial,
                   "Kelime kartlarını cümlenin sırasıyla alttaki satıra sürükle. Doğru cümle "
                   "okunur ve yazılır; yanlışsa kartlar geri döner. Geri ok satırdaki kelimeleri "
                   "geri alır. Her üç yanlış cümle bir doğruyu götürür.");
}

}  // namespace game::sentence
