// The "SWR01" scene: the shared activity frame over space, two asteroids joined by a wooden
// bridge on three stone supports, the astronaut on the left asteroid, the two word buttons above
// the bridge, the time bar, the repeat button and the space word tutorial.
#include "engine/anim/animator.h"
#include "engine/anim/particles.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/bind.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/activities/space_word/character.h"
#include "game/activities/space_word/controller.h"
#include "game/activity/effects.h"
#include "game/activity/scene_pieces.h"
#include "game/activity/sounds.h"
#include "game/activity/tutorials.h"
#include "game/catalogue/selection_state.h"
#include "game/kit/art.h"
#include "game/kit/palette.h"
#include "game/kit/widgets.h"

namespace game::space_word {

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

// Canvas reference units (1080 to the view height, 108 to a world unit). The walk covers 14.4
// world units (1555 reference units): from the left asteroid to the right one.
constexpr float kDeckTop = -150;
// The deck reaches from -700 to 700, while the rocks, 380 wide and centred at 860 either side,
// have their inner edges at 670, so each deck end overlaps its rock by 30 units.
constexpr float kDeckHalf = 700;
constexpr float kDeckHeight = 56;
constexpr float kRockX = 860;
// The walk starts on the left rock, which covers -1050 to -670, and its 1555 units end near 755,
// inside the right rock's 670 to 1050. Moving the rocks or this start must keep both ends on
// stone.
constexpr float kCharacterX = -800;
constexpr float kSupportHeight = 300;
// Left, right, then the middle one, whose loss brings the deck down.
constexpr float kSupportX[3] = {-420, 420, 0};
constexpr Vec2 kWordButton{620, 230};
constexpr float kWordsY = 190;

const Color kWood = Color::hex(0xC8834A);
const Color kWoodDark = Color::hex(0x8E5327);
const Color kStone = Color::hex(0xA7AFC2);
const Color kStoneDark = Color::hex(0x7B849B);
const Color kRock = Color::hex(0x6B6FA3);
const Color kRockDark = Color::hex(0x4A4E7D);

// Adds one decorative picture, centred at `at` in the parent's own coordinates. An ellipse takes
// only the fill; `radius` and `outline` apply to the panel form alone. Later shapes under the same
// parent are drawn over earlier ones.
Image& shape(Scene& scene, const std::string& name, GameObject* parent, Vec2 size, Vec2 at,
             Color fill, float radius, float outline = 0, bool ellipse = false) {
    auto& obj = engine::createUiObject(scene, name, parent, size);
    obj.transform().localPosition = {at.x, at.y, 0};
    auto& img = obj.addComponent<Image>();
    if (ellipse) {
        img.shape = Image::Shape::Ellipse;
        img.panel.fill = fill;
    } else {
        engine::PanelStyle st;
        st.fill = fill;
        st.radius = radius;
        st.outlineWidth = outline;
        st.outline = look::kInk;
        img.setPanel(st);
    }
    // Decoration must not take touches, or a shape lying over a button would swallow its tap.
    img.raycastTarget = false;
    return img;
}

// An asteroid the bridge rests on: a rounded rock with craters, its top at the deck's top.
GameObject& buildRock(Scene& scene, const std::string& name, GameObject* parent, float x) {
    auto& rock = engine::createUiObject(scene, name, parent, {380, 300});
    // The centre lies at -280, so the 300-high rock rises to -130, 20 above the deck line. The
    // glow band, 130 above the centre, is therefore centred exactly on the deck line at -150.
    rock.transform().localPosition = {x, kDeckTop - 130, 0};
    auto& img = rock.addComponent<Image>();
    engine::PanelStyle st;
    st.fill = kRock;
    st.radius = 110;
    st.outlineWidth = 5;
    st.outline = look::kInk;
    st.lipHeight = 26;
    st.lip = kRockDark;
    img.setPanel(st);
    img.raycastTarget = false;
    shape(scene, "krater1", &rock, {90, 54}, {-80, -40}, kRockDark, 0, 0, true);
    shape(scene, "krater2", &rock, {56, 34}, {90, 10}, kRockDark, 0, 0, true);
    shape(scene, "krater3", &rock, {40, 26}, {10, -90}, kRockDark, 0, 0, true);
    // A band of moss-like glow along the top, where the astronaut stands.
    shape(scene, "ust", &rock, {340, 24}, {0, 130}, Color::hex(0x9AA0E0), 12);
    return rock;
}

// A support: child 0 marks where its burst goes, child 1 the stone pillar under the deck.
GameObject& buildSupport(Scene& scene, int index, GameObject* parent, float x) {
    auto& support =
        engine::createUiObject(scene, "ayak" + std::to_string(index + 1), parent, {120, 10});
    // The support's origin sits on the deck's underside, -150 - 56 = -206, and everything below
    // hangs from it with negative y.
    support.transform().localPosition = {x, kDeckTop - kDeckHeight, 0};
    // Created before the pillar because knockOutSupport takes child(0) as the burst's place. It is
    // a sibling of the pillar, not part of it, so the falling stone does not carry it along.
    auto& mark = engine::createUiObject(scene, "poofYeri", &support, {10, 10});
    mark.transform().localPosition = {0, -70, 0};

    const float h = kSupportHeight;
    // Centred half its height down, so its top meets the support's origin. The fall clip finds
    // this object by the name "tas", so the name here and in the clip's tracks must change
    // together.
    auto& pillar = shape(scene, "tas", &support, {110, h}, {0, -h / 2}, kStone, 18, 5);
    // Four joints split the 300-high pillar into five courses of 60, at y = 90, 30, -30 and -90.
    // Each pass also puts an upright joint, 50 high, in the middle of the course above its line,
    // shifted left or right by turns so the stones look staggered; the lowest course gets none.
    for (int row = 1; row < 5; ++row) {
        const float y = h / 2 - row * h / 5;
        shape(scene, "derz" + std::to_string(row), &pillar.gameObject(), {96, 6}, {0, y},
              kStoneDark, 3);
        const float jx = (row % 2) ? -16.0f : 18.0f;
        shape(scene, "derzDik" + std::to_string(row), &pillar.gameObject(), {6, h / 5 - 10},
              {jx, y + h / 10}, kStoneDark, 3);
    }
    shape(scene, "baslik", &pillar.gameObject(), {140, 30}, {0, h / 2 - 12}, kStoneDark, 10, 4);

    auto& an = support.addComponent<Animator>();
    an.addState("ayakBekle");
    // Must equal the pillar's position set above: the clip's keys are whole local positions, not
    // offsets, so any difference would make the stone jump when the fall begins.
    const Vec3 rest{0, -h / 2, 0};
    AnimationClip fall(1.0f);
    // The pillar rattles sideways for 0.24 s and returns to rest, then drops 900 units while
    // drifting 60 to the right. The tilt below stays at 0 until that same 0.24 s, so it turns only
    // while falling.
    fall.position({{0, rest},
                   {0.06f, {rest.x - 10, rest.y, 0}},
                   {0.12f, {rest.x + 10, rest.y, 0}},
                   {0.18f, {rest.x - 8, rest.y, 0}},
                   {0.24f, rest},
                   {1.0f, {rest.x + 60, rest.y - 900, 0}, Ease::In}},
                  "tas");
    fall.rotationZ({{0, 0}, {0.24f, 0}, {1.0f, index == 1 ? -28.0f : 28.0f, Ease::In}}, "tas");
    // Only the pillar is switched off, at the clip's last moment; the support object and its burst
    // mark stay in place.
    fall.active({{0, true}, {1.0f, false}}, "tas");
    an.addState("demolish", fall);
    an.addTransition(Animator::kAnyState, "demolish").trigger("demolish");
    return support;
}

// The deck: planks with an ink outline and a rope rail on posts. Its body ("govde") is what
// shakes and falls.
GameObject& buildBridge(Scene& scene, GameObject* parent) {
    // The root stays still and holds the animator, while the clips move only the body inside it.
    // Their keys can thus be written around 0, wherever the bridge stands.
    auto& bridge = engine::createUiObject(scene, "kopru", parent, {2 * kDeckHalf, kDeckHeight});
    bridge.transform().localPosition = {0, kDeckTop - kDeckHeight / 2, 0};
    auto& body = engine::createUiObject(scene, "govde", &bridge, {2 * kDeckHalf, kDeckHeight});

    const float width = 2 * kDeckHalf;
    auto& deck = body.addComponent<Image>();
    engine::PanelStyle st;
    st.fill = kWood;
    st.radius = 14;
    st.outlineWidth = 5;
    st.outline = look::kInk;
    st.lipHeight = 12;
    st.lip = kWoodDark;
    deck.setPanel(st);
    deck.raycastTarget = false;
    const int planks = 14;
    // Thirteen seams make fourteen planks: 1400 / 14 puts them 100 apart, from -600 to 600.
    for (int i = 1; i < planks; ++i) {
        const float x = -width / 2 + i * width / planks;
        shape(scene, "tahta" + std::to_string(i), &body, {6, kDeckHeight - 14}, {x, 4}, kWoodDark,
              3);
    }
    // Rail: posts and a rope above the deck.
    const int posts = 8;
    // Eight posts leave seven gaps, hence the division by posts - 1: the first stands at -670, the
    // last at 670, about 191 apart. Each post's foot reaches 3 units below the deck's top edge so
    // that no gap shows, and the rope runs 10 units past the outer posts.
    for (int i = 0; i < posts; ++i) {
        const float x = -width / 2 + 30 + i * (width - 60) / (posts - 1);
        shape(scene, "direk" + std::to_string(i + 1), &body, {16, 78}, {x, kDeckHeight / 2 + 36},
              kWoodDark, 6, 3);
    }
    shape(scene, "halat", &body, {width - 40, 10}, {0, kDeckHeight / 2 + 62}, Color::hex(0xE8C58A),
          5, 2);

    auto& an = bridge.addComponent<Animator>();
    an.addState("kopruBekle");
    AnimationClip shake(0.6f);
    // Played when the second support is lost. It does not end at rest but 6 units lower and tilted
    // by -0.6, which are the first keys of the fall clip below; change both together or the deck
    // jumps as it starts to fall.
    shake.position({{0, {0, 0, 0}},
                    {0.08f, {-14, -4, 0}},
                    {0.16f, {14, 2, 0}},
                    {0.24f, {-12, -6, 0}},
                    {0.32f, {10, 0, 0}},
                    {0.44f, {-6, -4, 0}},
                    {0.6f, {0, -6, 0}}},
                   "govde");
    shake.rotationZ({{0, 0}, {0.16f, 1.5f}, {0.32f, -1.5f}, {0.6f, -0.6f}}, "govde");
    an.addState("shake", shake);
    AnimationClip fall(1.2f);
    // The deck sags for 0.15 s before it drops. The controller's collapse() waits 1 s before
    // ending the game, so the end begins 0.2 s before this clip is over; a longer clip would be
    // overtaken further.
    fall.position({{0, {0, -6, 0}}, {0.15f, {0, -30, 0}}, {1.2f, {0, -1000, 0}, Ease::In}},
                  "govde");
    fall.rotationZ({{0, -0.6f}, {0.15f, -4}, {1.2f, -14, Ease::In}}, "govde");
    fall.active({{0, true}, {1.2f, false}}, "govde");
    an.addState("demolish", fall);
    an.addTransition(Animator::kAnyState, "shake").trigger("shake");
    an.addTransition("shake", "kopruBekle").afterClipEnds();
    an.addTransition(Animator::kAnyState, "demolish").trigger("demolish");
    return bridge;
}

// The astronaut: the root walks (platform3charCont), its picture ("karakterResim") breathes
// while waiting and hops while walking.
GameObject& buildCharacter(Scene& scene, GameObject* parent, spaceWordController& ctrl,
                           GameObject& ground, GameObject& dest) {
    auto& character = engine::createUiObject(scene, "karakter", parent, {230, 10});
    character.transform().localPosition = {kCharacterX, kDeckTop, 0};
    // The picture is a child so that two movers do not fight over one position: platform3charCont
    // shifts the root along x, while the animator sets the picture's local position, turn and
    // scale.
    auto& picture = engine::createUiObject(scene, "karakterResim", &character, {230, 230});
    // Half the picture's height is 115, so a centre at 112 sinks its lower edge 3 units below the
    // deck line. Both clips use this as their resting point.
    const Vec3 stand{0, 112, 0};
    picture.transform().localPosition = stand;
    auto& img = picture.addComponent<Image>();
    img.setSprite(emoji(scene, "astronaut-default", Icon::Smile, 256));
    img.preserveAspect = true;
    img.raycastTarget = false;

    auto& walk = character.addComponent<platform3charCont>();
    walk.ground = &ground;
    walk.dest = &dest;

    auto& an = character.addComponent<Animator>();
    AnimationClip idle(1.6f, true);
    idle.scale({{0, {1, 1, 1}}, {0.8f, {1.03f, 0.97f, 1}, Ease::InOut}, {1.6f, {1, 1, 1}}},
               "karakterResim");
    // These single keys put back the height and tilt that the hop changes; without them, a switch
    // to "Idle" in mid-hop could leave the astronaut hanging in the air or leaning. The hop clip
    // resets the scale for the same reason.
    idle.position({{0, stand}}, "karakterResim");
    idle.rotationZ({{0, 0}}, "karakterResim");
    an.addState("Idle", idle);
    AnimationClip hop(0.5f, true);
    // One hop takes 0.5 s, so the 8 s walk holds about sixteen. The first and last keys of each
    // track match, which keeps the repeat free of a jerk.
    hop.position(
        {{0, stand}, {0.25f, {stand.x, stand.y + 44, 0}, Ease::Out}, {0.5f, stand, Ease::In}},
        "karakterResim");
    hop.rotationZ({{0, -6}, {0.25f, 6}, {0.5f, -6}}, "karakterResim");
    hop.scale({{0, {1, 1, 1}}}, "karakterResim");
    an.addState("Jump", hop);
    an.addTransition(Animator::kAnyState, "Jump").trigger("Jump");
    an.addTransition(Animator::kAnyState, "Idle").trigger("Idle");
    // The controller sends "Jump" shortly after the walk starts and "Idle" once it is over; the
    // clips never move the astronaut along the bridge.
    ctrl.anim = &an;
    return character;
}

// A word button: a big rounded face with its word on the first child; press handling is added
// when an instance is made.
GameObject& buildWordButton(Scene& scene) {
    // Built without a parent, since the controller supplies one for each instance. The name given
    // here is replaced by the button's word, and cevapVer compares that name with the right
    // answer.
    auto& button = engine::createUiObject(scene, "kelimeButonu", nullptr, kWordButton);
    auto& img = button.addComponent<Image>();
    engine::PanelStyle st = look::buttonStyle(look::kPrimary, look::kPrimaryLip, 60);
    st.outlineWidth = 5;
    st.outline = look::kInk;
    img.setPanel(st);
    auto& b = button.addComponent<engine::Button>();
    addTapSound(b);
    // Must remain the first child, because the controller writes the word into child(0). The label
    // leaves 30 units free at each side and 25 above and below.
    auto& label = makeLabel(scene, "kelimeText", &button, {kWordButton.x - 60, kWordButton.y - 50},
                            "", 104, Color::white());
    label.minSize = 36;  // a long word shrinks to fit
    label.gameObject().transform().localPosition = {0, 6, 0};
    auto& an = button.addComponent<Animator>();
    AnimationClip in(0.3f);
    // With no part named, the clip scales the button itself: it pops in from 0.4, overshoots
    // slightly and settles at full size.
    in.scale({{0, {0.4f, 0.4f, 1}}, {0.3f, {1, 1, 1}, Ease::OutBack}});
    an.addState("kelimeGel", in);
    return button;
}

// The sky's own pictures: a ringed planet and a moon, away from the HUD's corners.
void decorateSpace(Scene& scene, const ActivityScene& parts) {
    // Places a picture by a fraction of the background's size plus an offset, so it keeps its
    // relative spot when the view's proportions change. As a child of the background it belongs to
    // the sky, not to the game panel.
    auto picture = [&](const char* name, const char* slug, Vec2 anchor, Vec2 offset, float side) {
        auto& obj = engine::createUiObject(scene, name, parts.background, {side, side});
        placeAt(obj, anchor, offset);
        auto& img = obj.addComponent<Image>();
        img.setSprite(emoji(scene, slug, Icon::StarLit, 256));
        img.preserveAspect = true;
        img.raycastTarget = false;
    };
    picture("gezegen", "ringed-planet", {0.93f, 0.58f}, {0, 0}, 180);
    picture("ay", "first-quarter-moon", {0.06f, 0.8f}, {0, 0}, 120);
    picture("kuyrukluYildiz", "comet", {0.62f, 0.86f}, {0, 0}, 110);
}

}  // namespace

// Works from the outside in: the shared frame comes first, then the controller, because the panels
// and sounds are built around it, then the game panel that carries the bridge and the words. The
// controller creates none of these objects; it reaches them through the handles filled in here.
void buildScene(Scene& scene, const ActivityKind& kind) {
    ActivityScene parts = buildActivityScene(scene, Backdrop::Space);
    decorateSpace(scene, parts);

    auto& ctrlObj = scene.createObject("spaceWordController");
    auto& ctrl = ctrlObj.addComponent<spaceWordController>(kind);
    buildControllerSounds(scene, parts, ctrl, ctrlObj);
    buildPlayPanel(scene, parts, ctrl, DBMenager::csmsName.value_or("Uzay Köprüsü"));
    GameObject& table = buildGamePanel(scene, parts, ctrl);

    // Drawn back to front: asteroids, supports, the deck, the astronaut, then the words.
    GameObject& left = buildRock(scene, "solKaya", &table, -kRockX);
    GameObject& right = buildRock(scene, "sagKaya", &table, kRockX);
    // The position in this list is the order of loss: the first mistake takes the support at -420,
    // the second the one at 420, the third the middle one. Its length has to agree with the three
    // lives in `can`.
    for (int i = 0; i < 3; ++i)
        ctrl.supportItems.emplace_back(&buildSupport(scene, i, &table, kSupportX[i]));
    // Built after the supports so that the deck hides the top of their caps, which stick up 3
    // units past its underside.
    GameObject& bridge = buildBridge(scene, &table);
    ctrl.bridgeAnim = bridge.getComponent<Animator>();
    auto& dest = engine::createUiObject(scene, "hedef", &table, {10, 10});
    // Marks the end of the walk: 1.8 units per second for 8 s is 14.4 units, times 108 is 1555.2,
    // giving x = 755.2. The walk stops by the clock and not on reaching this point, so a new speed
    // or duration needs a new figure here.
    dest.transform().localPosition = {kCharacterX + 14.4f * 108, kDeckTop, 0};
    (void)right;
    buildCharacter(scene, &table, ctrl, left, dest);

    // Exactly two buttons and the gap between them: 2 * 620 + 120 = 1360. The fixed two columns
    // then put the button centres at -370 and 370. next() destroys every child of this object
    // before each word, so nothing lasting may be placed in it.
    auto& words = engine::createUiObject(scene, "itemParent", &table,
                                         {2 * kWordButton.x + 120, kWordButton.y});
    placeAt(words, {0.5f, 0.5f}, {0, kWordsY});
    auto& grid = words.addComponent<engine::GridLayout>();
    grid.cellSize = kWordButton;
    grid.spacing = {120, 0};
    grid.constraint = engine::GridLayout::Constraint::FixedColumnCount;
    grid.constraintCount = 2;
    grid.childAlignment = engine::GridLayout::Alignment::MiddleCenter;
    ctrl.itemParent = &words;
    // The template is a function, so each button is built afresh rather than copied from a hidden
    // one in the scene.
    ctrl.item = [](Scene& s) -> GameObject& { return buildWordButton(s); };
    // What a timeout judges: where the buttons were, so its burst shows there.
    auto& timeout = engine::createUiObject(scene, "yanliscevap", &table, {10, 10});
    // Kept beside the word holder and not inside it, where it would be destroyed with the old
    // buttons. cevapVer recognises it by identity, so its name plays no part in the judging.
    placeAt(timeout, {0.5f, 0.5f}, {0, kWordsY});
    ctrl.yanliscevap = &timeout;

    ctrl.gameCanvas = parts.effects;
    ctrl.correctFX = cardBurstTemplate(true);
    ctrl.wrongFX = cardBurstTemplate(false);
    // Stone dust puffing out of a falling support.
    ctrl.poofFX =
        dustTemplate("poofFX", {{kStone, Color::hex(0xD6DBE6), kStoneDark}, 65, 22, 1.5f, 50});
    ctrl.answerFxScale = 2 * kReferenceUnit;
    ctrl.poofFxScale = 1.6f * kReferenceUnit;

    // Answers, the spoken word and the bridge each have their own source. Playing an answer sound
    // sets a new clip on its source, which would replace the word that the repeat button needs; in
    // a collapse, the wrong-answer and bridge sounds also start together.
    auto& sfxAS = scene.createObject("sfx", &ctrlObj).addComponent<engine::AudioSource>();
    ctrl.sfx = &sfxAS;
    ctrl.yes = sfx("right");
    ctrl.no = sfx("wrong");
    auto& wordAS = scene.createObject("soruAS", &ctrlObj).addComponent<engine::AudioSource>();
    wordAS.setRole(engine::AudioRole::Voice);  // the word waits for a tutorial line
    ctrl.soruAS = &wordAS;
    ctrl.bridgeAS = &scene.createObject("kopruAS", &ctrlObj).addComponent<engine::AudioSource>();

    timeBar& bar = buildTimeBar(scene, parts, ctrl);
    if (auto* seconds = bar.sureText.get()) seconds->style.color = Color::white();  // on space
    ctrl.maxTime = 8;
    // Starts full because next() refills it only when a word has already been asked; before the
    // first word its list of asked words is empty and that step is skipped.
    ctrl.currentTime = 8;
    buildPauseButton(scene, parts, ctrl);
    auto& repeat =
        makeButton(scene, "sesTekrar", parts.hud, {120, 120}, look::kSuccess, look::kSuccessLip,
                   emoji(scene, "speaker-high-volume", Icon::MusicOn, 128));
    placeAt(repeat.gameObject(), {0, 1}, {244, -90});
    engine::bindClick(repeat, ctrl, [](spaceWordController& c) { c.sesTekrar(); });

    buildSideMenu(scene, parts, ctrl);
    buildScoreboard(scene, parts, ctrl);

    auto& tutorialObj = scene.createObject("spaceWordTutorial");
    auto& tutorial = tutorialObj.addComponent<spaceWordTutorial>(kind);
    // The text tells the pupil the rules the controller applies, among them the three supports and
    // the loss of one for a wrong answer or a timeout; keep it in step with them.
    buildInfoPanel(scene, parts, tutorial,
                   "Bir kelime duyulur ve iki kelime düğmesi çıkar. Süre bitmeden duyduğun "
                   "kelimeye dokun. Yanlış cevap ya da biten süre köprünün bir ayağını yıkar; "
                   "üç ayak yıkılınca köprü çöker. Köprü ayakta kalırsa astronot karşıya geçer.");
    // Half of 620 + 120 is 370, so the hint points at the centre of the left button. Which word
    // stands there is drawn at random for each question, so it shows where to tap, not which
    // answer is right.
    GameObject& hint = buildTapHint(scene, parts.tutorial, {-(kWordButton.x + 120) / 2, kWordsY});
    buildTutorialPanel(scene, parts, tutorial, {{2, &hint}});
}

}  // namespace game::space_word
