// The "HWL01" scene: the shared activity frame with its time bar, the word row and the picture
// row, the two card templates, the praise displays, the repeat button and the matching tutorial.
#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/box_collider2d.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/ui/bind.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/activities/matching/controller.h"
#include "game/activity/effects.h"
#include "game/activity/scene_pieces.h"
#include "game/activity/sounds.h"
#include "game/activity/tutorials.h"
#include "game/catalogue/selection_state.h"
#include "game/kit/art.h"
#include "game/kit/widgets.h"

namespace game::matching {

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

/// Physics layers of the two kinds of card: a word card judges only what is on another layer.
constexpr int kWordLayer = 8;
constexpr int kPictureLayer = 9;

constexpr Vec2 kWord{290, 112};
constexpr Vec2 kPicture{300, 410};
// Slightly smaller than a word card (270 x 100 against 290 x 112), so a landed card covers the
// whole slot area.
constexpr Vec2 kSlot{270, 100};
constexpr float kWordGap = 36;
constexpr float kPictureGap = 56;
// Row centres, measured from the middle of the board. The words span 244 to 356 and the pictures
// -325 to 85, which leaves 159 units between the rows.
constexpr float kWordRowY = 300;
constexpr float kPictureRowY = -120;

/// A card that waits shrunk to nothing, pops open and shrinks away again.
void addCardStates(GameObject& card) {
    auto& an = card.addComponent<Animator>();
    // deal sets a new card's scale to 1, so this state is what keeps the card out of sight until
    // wordsAnimPlay opens it.
    AnimationClip waiting(0.1f);
    waiting.scale({{0, {0, 0, 1}}});
    an.addState("itemBekle", waiting);
    // Grows past full size to 1.08 and settles back. wordsAnimPlay starts a card every 0.1 s, so
    // the openings of several cards overlap.
    AnimationClip open(0.32f);
    open.scale(
        {{0, {0, 0, 1}}, {0.22f, {1.08f, 1.08f, 1}, Ease::Out}, {0.32f, {1, 1, 1}, Ease::InOut}});
    an.addState("itemOpenAnim", open);
    // Must stay shorter than the time cevapDogruItemAdd leaves the last card before destroying it,
    // 0.1 s plus 0.3 s; a longer clip would be cut off.
    AnimationClip close(0.25f);
    close.scale({{0, {1, 1, 1}}, {0.08f, {1.06f, 1.06f, 1}}, {0.25f, {0, 0, 1}, Ease::In}});
    an.addState("itemCloseAnim", close);
}

// Builds one word card with the grip as child 0 and the label as child 1, the order deal depends
// on. Grip and label ignore touches, so that a press on either reaches the card itself.
GameObject& buildWordCard(Scene& scene) {
    auto& card = engine::createUiObject(scene, "txtItem", nullptr, kWord);
    // eslestirDrag::judge ignores an overlap with a card on its own layer, so word and picture
    // cards must not share one.
    card.layer = kWordLayer;
    auto& face = card.addComponent<Image>();
    engine::PanelStyle style = look::panelStyle(30);
    style.fill = Color::hex(0xFFFFFF);
    style.outline = look::kAccentLip;
    style.outlineWidth = 5;
    style.lipHeight = 8;
    style.lip = look::kAccent;
    face.setPanel(style);

    // A coloured dot that marks the card as something to pick up.
    auto& grip = engine::createUiObject(scene, "tutamak", &card, {22, 22});
    auto& gripImg = grip.addComponent<Image>();
    engine::PanelStyle dot;
    dot.fill = look::kAccent;
    // Half of the dot's 22 units, which makes the square a circle.
    dot.radius = 11;
    gripImg.setPanel(dot);
    gripImg.raycastTarget = false;
    // Puts the dot's centre at -145 + 26 = -119, so it spans -130 to -108, 15 units inside the
    // card's left edge.
    grip.transform().localPosition = {-kWord.x / 2 + 26, 0, 0};

    // The label is 290 - 64 = 226 wide and sits 10 to the right, so it begins at -103, just clear
    // of the dot.
    auto& label = engine::createUiObject(scene, "kelime", &card, {kWord.x - 64, kWord.y - 20});
    label.transform().localPosition = {10, 2, 0};
    auto& text = label.addComponent<engine::Text>();
    text.style.size = 58;
    text.style.color = look::kInk;
    text.minSize = 30;
    text.raycastTarget = false;

    // As a trigger the collider reports overlaps without pushing cards apart; eslestirDrag gets
    // its verdict from these reports.
    card.addComponent<engine::BoxCollider2D>().setTrigger(true);
    card.addComponent<eslestirDrag>();
    addCardStates(card);
    return card;
}

// Builds one picture card. It has a trigger for the word card to overlap but no drag component, so
// it stays where the grid and the shuffle put it.
GameObject& buildPictureCard(Scene& scene) {
    auto& card = engine::createUiObject(scene, "imgItem", nullptr, kPicture);
    card.layer = kPictureLayer;
    auto& face = card.addComponent<Image>();
    face.setPanel(look::panelStyle(34));
    face.raycastTarget = false;

    // The drop slot: where the right word card comes to rest.
    auto& slot = engine::createUiObject(scene, "yuva", &card, kSlot);
    auto& slotImg = slot.addComponent<Image>();
    engine::PanelStyle ss;
    ss.fill = Color::hex(0xEDE7FB);
    ss.radius = 26;
    ss.outlineWidth = 4;
    ss.outline = Color(0.42f, 0.25f, 0.82f, 0.45f);
    slotImg.setPanel(ss);
    slotImg.raycastTarget = false;
    // The centre lies at -205 + 50 + 18 = -137, which leaves 18 units between the slot and the
    // card's bottom edge. buildScene repeats this sum for the tutorial's drag hint.
    slot.transform().localPosition = {0, -kPicture.y / 2 + kSlot.y / 2 + 18, 0};
    // A child of the slot, so the question mark disappears together with it when a word lands.
    auto& mark = engine::createUiObject(scene, "yuvaIsaret", &slot, {60, 60});
    auto& markText = mark.addComponent<engine::Text>();
    markText.setText("?");
    markText.style.size = 56;
    markText.style.color = Color(0.42f, 0.25f, 0.82f, 0.55f);
    markText.raycastTarget = false;

    // Found by its name: pictureOf looks for "resim" and puts the question's picture on it.
    auto& picture = engine::createUiObject(scene, "resim", &card, {250, 250});
    // The picture spans -67 to 183, which keeps it 20 units above the slot and 22 below the card's
    // top edge.
    picture.transform().localPosition = {0, 58, 0};
    auto& img = picture.addComponent<Image>();
    img.preserveAspect = true;
    img.raycastTarget = false;

    card.addComponent<engine::BoxCollider2D>().setTrigger(true);
    addCardStates(card);
    return card;
}

engine::GridLayout& addGrid(GameObject& parent, Vec2 cell, float gap) {
    auto& grid = parent.addComponent<engine::GridLayout>();
    grid.cellSize = cell;
    grid.spacing = {gap, gap};
    grid.constraint = engine::GridLayout::Constraint::FixedColumnCount;
    // Matches kBoardPairs, so a full board fills one row; with more pairs than columns the rest
    // would wrap into a second row.
    grid.constraintCount = 4;
    grid.childAlignment = engine::GridLayout::Alignment::MiddleCenter;
    return grid;
}

/// A praise display: a picture on child "resim" that pops in with `state`.
GameObject& buildPraise(Scene& scene, GameObject* parent, const std::string& name, Vec2 size,
                        bool disc, const std::string& state) {
    auto& root = engine::createUiObject(scene, name, parent, size);
    if (disc) {
        auto& back = root.addComponent<Image>();
        // Half the width as corner radius turns a square panel into a disc: 235 for the 470
        // display.
        engine::PanelStyle ds = look::panelStyle(size.x / 2);
        ds.outline = look::kSuccessLip;
        ds.outlineWidth = 8;
        back.setPanel(ds);
        back.raycastTarget = false;
    }
    // On a disc the picture takes 0.72 of the size, 338.4 of 470, which leaves a rim of about 66
    // units on each side.
    auto& picture = engine::createUiObject(scene, "resim", &root, disc ? size * 0.72f : size);
    auto& img = picture.addComponent<Image>();
    img.preserveAspect = true;
    img.raycastTarget = false;
    auto& an = root.addComponent<Animator>();
    // An empty resting state beside the pop; its name is built from the object's name,
    // "dogruBekle" for example.
    an.addState(name + "Bekle");
    AnimationClip pop(0.5f);
    // The disc swells in from a fifth of its size, while the plain image grows from nothing and
    // swings from -30 through 8 to 0 degrees.
    if (disc) {
        pop.scale({{0, {0.2f, 0.2f, 1}},
                   {0.3f, {1.12f, 1.12f, 1}, Ease::Out},
                   {0.5f, {1, 1, 1}, Ease::InOut}});
    } else {
        pop.scale({{0, {0, 0, 1}}, {0.35f, {1.15f, 1.15f, 1}, Ease::OutBack}, {0.5f, {1, 1, 1}}});
        pop.rotationZ({{0, -30}, {0.35f, 8, Ease::Out}, {0.5f, 0}});
    }
    an.addState(state, pop);
    // Starts hidden; confetiPatlat shows it, and cevapDogruItemAdd or next hides it again.
    root.hide();
    return root;
}

}  // namespace

// Creates the controller first, since the panels, buttons and sounds that follow are wired to it,
// then fills in the handles, templates and clips it plays with. No cards are built here: itemEkle
// makes them from the two templates.
void buildScene(Scene& scene, const ActivityKind& kind) {
    ActivityScene parts = buildActivityScene(scene, Backdrop::Sky);

    // eslestirDrag::awake finds the controller by the name "control", and the two rows by
    // "textParent" and "imgParent", so these names must not change on one side only.
    auto& ctrlObj = scene.createObject("control");
    auto& ctrl = ctrlObj.addComponent<eslestirController>(kind);
    buildControllerSounds(scene, parts, ctrl, ctrlObj);
    buildPlayPanel(scene, parts, ctrl, DBMenager::csmsName.value_or("Eşleştirme"));
    GameObject& board = buildGamePanel(scene, parts, ctrl);

    // Four cards and three gaps: 4 * 290 + 3 * 36 = 1268 units wide. The picture row comes to 4 *
    // 300 + 3 * 56 = 1368 in the same way.
    const Vec2 wordsSize{4 * kWord.x + 3 * kWordGap, kWord.y};
    auto& words = engine::createUiObject(scene, "textParent", &board, wordsSize);
    placeAt(words, {0.5f, 0.5f}, {0, kWordRowY});
    addGrid(words, kWord, kWordGap);
    const Vec2 picturesSize{4 * kPicture.x + 3 * kPictureGap, kPicture.y};
    auto& pictures = engine::createUiObject(scene, "imgParent", &board, picturesSize);
    placeAt(pictures, {0.5f, 0.5f}, {0, kPictureRowY});
    addGrid(pictures, kPicture, kPictureGap);
    // The words are drawn after the pictures: a matched word stays visible on its card, and a
    // word gliding home passes in front of the pictures.
    words.setSiblingIndex(pictures.siblingIndex());
    ctrl.txtItemParent = &words;
    ctrl.imgItemParent = &pictures;
    // A template here is a function that builds a fresh card, so each dealt card has its own
    // children and components.
    ctrl.txtItem = [](Scene& s) -> GameObject& { return buildWordCard(s); };
    ctrl.imgItem = [](Scene& s) -> GameObject& { return buildPictureCard(s); };

    // The word is only heard: the big speaker says it again.
    auto& repeat =
        makeButton(scene, "sesTekrar", &board, {150, 150}, look::kAccent, look::kAccentLip,
                   emoji(scene, "speaker-high-volume", Icon::MusicOn, 160));
    // The centre is at -634 - 120 = -754; with a width of 150 the button ends 45 units left of the
    // word row.
    placeAt(repeat.gameObject(), {0.5f, 0.5f}, {-wordsSize.x / 2 - 120, kWordRowY});
    engine::bindClick(repeat, ctrl, [](eslestirController& c) { c.sesTekrar(); });

    buildPauseButton(scene, parts, ctrl);
    buildTimeBar(scene, parts, ctrl);
    // oyunBaslat hands maxTime to the time bar; both values start equal, so the bar begins full.
    ctrl.maxTime = 100;
    ctrl.currentTime = 100;
    buildSideMenu(scene, parts, ctrl);
    buildScoreboard(scene, parts, ctrl);

    GameObject& praise = makeStretched(scene, "ovgu", parts.panels);
    ctrl.dogru = &buildPraise(scene, &praise, "dogru", {470, 470}, true, "dogru");
    ctrl.dogru->transform().localPosition = {0, -40, 0};
    ctrl.muhtesem = &buildPraise(scene, &praise, "muhtesem", {250, 250}, false, "muhtesem");
    // Up and to the right of the disc's centre, so the praise image overlaps the disc's upper
    // right part and leaves most of the answered picture in view.
    ctrl.muhtesem->transform().localPosition = {250, 170, 0};
    ctrl._dogruAnimSpriteList = {emoji(scene, "star-struck", Icon::Smile),
                                 emoji(scene, "clapping-hands-default", Icon::ThumbsUp),
                                 emoji(scene, "thumbs-up-default", Icon::ThumbsUp),
                                 emoji(scene, "party-popper", Icon::StarLit),
                                 emoji(scene, "glowing-star", Icon::StarLit)};

    // Smaller than the scoreboard's confetti: one burst in each quarter of the view.
    const engine::Template paper = confettiTemplate();
    // The lambda outlives buildScene, so it holds its own copy of the confetti template.
    ctrl.confeti = [paper](Scene& s) -> GameObject& {
        GameObject& fx = paper(s);
        fx.transform().localScale = {45, 45, 1};
        return fx;
    };
    // The view's own width: on a narrow screen the view is widened to 16:9, not cut.
    const float halfW = engine::Camera::mainView(scene).worldSize().x * 0.5f;
    // Only x follows the view. With a view 16 units wide, halfW is 8 and x about 4.6, while y
    // stays at 2.5.
    const float x = halfW * 0.574f, y = 2.5f;
    ctrl.confetiPositions = {{-x, y, 0}, {x, y, 0}, {x, -y, 0}, {-x, -y, 0}};

    auto& as = scene.createObject("as_", &ctrlObj).addComponent<engine::AudioSource>();
    // The asked word has a source of its own, so sesTekrar and cevapDogruItemAdd can replay it
    // just by calling play on the clip next left there.
    auto& word = scene.createObject("soruAS", &ctrlObj).addComponent<engine::AudioSource>();
    // The instruction (on as_) and the word take turns with the tutorial's voice.
    as.setRole(engine::AudioRole::Voice);
    word.setRole(engine::AudioRole::Voice);
    ctrl.as_ = &as;
    ctrl.soruAS = &word;
    ctrl.yes = sfx("right");
    ctrl.no = sfx("wrong");
    ctrl.pop = sfx("pop");
    ctrl.whoosh = sfx("whoosh");
    ctrl.yonerge = voice("tutorialEsbul-2.mp3");

    auto& tutorialObj = scene.createObject("esbulTutorial");
    auto& tutorial = tutorialObj.addComponent<esbulTutorial>(kind);
    // The hand drags from the second word card down to the third picture.
    const float wordX = -wordsSize.x / 2 + kWord.x * 1.5f + kWordGap;
    // The centre of the third picture: -684 + 750 + 112 = 178. The second word's centre comes out
    // at -634 + 435 + 36 = -163.
    const float pictureX = -picturesSize.x / 2 + kPicture.x * 2.5f + 2 * kPictureGap;
    GameObject& hint = buildDragHint(scene, parts.tutorial, {wordX, kWordRowY},
                                     {pictureX, kPictureRowY - kPicture.y / 2 + kSlot.y / 2 + 18});
    buildTutorialPanel(scene, parts, tutorial, {{2, &hint}});
    buildInfoPanel(scene, parts, tutorial,
                   "Hoparlörden bir kelime duyulur. O kelimenin kartını tut ve doğru resmin üstüne "
                   "sürükle. Her üç yanlış bir doğruyu götürür. Süre bitmeden hepsini eşleştir!");
}

}  // namespace game::matching
