/*
 * Builds the parts that activity scenes share. buildActivityScene comes first: it makes the camera
 * and a canvas of stacked layers, and the other builders hang panels, buttons, bars and hints on
 * the layers it returns. Many of them store pointers to what they made in the controller or
 * tutorial, and their buttons call back into it, so both sides meet through those fields and
 * through animator state names. Tutorial lines are read from a text resource once, cached, and
 * turned into a script for the tutorial panel.
 */
#include "game/activity/scene_pieces.h"

#include <unordered_map>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/platform/app_paths.h"
#include "engine/render/camera.h"
#include "engine/ui/bind.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/slider.h"
#include "game/activity/effects.h"
#include "game/activity/sounds.h"
#include "game/kit/art.h"
#include "game/kit/widgets.h"

namespace game {

using engine::AnimationClip;
using engine::Animator;
using engine::Color;
using engine::Ease;
using engine::GameObject;
using engine::Image;
using engine::RectTransform;
using engine::Scene;
using engine::Vec2;
using engine::Vec3;

namespace {

// Raycasts are off by default so that a picture lying on a button leaves the tap to the button.
// The sprite may be null: the grade picture of the scoreboard starts that way and gets its sprite
// later.
Image& addImage(GameObject& obj, engine::SpritePtr sprite, bool raycast = false) {
    auto& img = obj.addComponent<Image>();
    img.setSprite(std::move(sprite));
    img.preserveAspect = true;
    img.raycastTarget = raycast;
    return img;
}

GameObject& iconObject(Scene& scene, std::string name, GameObject* parent, engine::SpritePtr sprite,
                       Vec2 size) {
    auto& obj = engine::createUiObject(scene, std::move(name), parent, size);
    addImage(obj, std::move(sprite));
    return obj;
}

// The gradient goes on `bg` itself and the clouds and hills become its children, so they lie over
// it. Nothing here takes raycasts, which leaves touches to the layers above.
void skyBackground(Scene& scene, GameObject& bg) {
    auto& sky = bg.addComponent<Image>();
    sky.shape = Image::Shape::Gradient;
    sky.gradientFrom = look::kSkyTop;
    sky.gradientTo = look::kSkyBottom;
    sky.panel.radius = 0;
    sky.raycastTarget = false;
    // Soft clouds and two rolling hills along the bottom edge.
    struct Blob {
        const char* name;
        Vec2 anchor, offset, size;
        Color color;
    };
    // Anchors are fractions of the background, offsets and sizes are canvas units. The hills are
    // centred below the bottom edge so that just their tops show: tepe1 is 330 high and centred at
    // -40, so it reaches 165 - 40 = 125 above the edge, and tepe2 reaches 180 - 60 = 120.
    const Blob blobs[] = {
        {"bulut1", {0.18f, 0.86f}, {0, 0}, {260, 90}, Color(1, 1, 1, 0.85f)},
        {"bulut2", {0.24f, 0.88f}, {0, 0}, {170, 110}, Color(1, 1, 1, 0.85f)},
        {"bulut3", {0.78f, 0.9f}, {0, 0}, {300, 96}, Color(1, 1, 1, 0.8f)},
        {"bulut4", {0.84f, 0.92f}, {0, 0}, {180, 120}, Color(1, 1, 1, 0.8f)},
        {"tepe1", {0.2f, 0}, {0, -40}, {1300, 330}, look::kGrassDark},
        {"tepe2", {0.78f, 0}, {0, -60}, {1500, 360}, look::kGrass},
    };
    for (const Blob& b : blobs) {
        auto& o = engine::createUiObject(scene, b.name, &bg, b.size);
        placeAt(o, b.anchor, b.offset);
        auto& img = o.addComponent<Image>();
        img.shape = Image::Shape::Ellipse;
        img.panel.fill = b.color;
        img.raycastTarget = false;
    }
}

void spaceBackground(Scene& scene, GameObject& bg) {
    auto& sky = bg.addComponent<Image>();
    sky.shape = Image::Shape::Gradient;
    sky.gradientFrom = look::kSpace;
    sky.gradientTo = Color::hex(0x2E3A66);
    sky.panel.radius = 0;
    sky.raycastTarget = false;
    // A fixed scatter, so every visit shows the same sky.
    const float dots[][3] = {
        {0.08f, 0.8f, 8},  {0.2f, 0.6f, 5},   {0.31f, 0.9f, 7},  {0.43f, 0.72f, 4},
        {0.55f, 0.86f, 9}, {0.66f, 0.64f, 5}, {0.74f, 0.93f, 6}, {0.86f, 0.76f, 8},
        {0.93f, 0.58f, 4}, {0.12f, 0.4f, 5},  {0.38f, 0.35f, 6}, {0.62f, 0.3f, 4},
        {0.88f, 0.34f, 7}, {0.5f, 0.5f, 3},   {0.25f, 0.18f, 5}, {0.8f, 0.14f, 6}};
    // Numbers the object names from yildizNokta1 on, as the counter is raised before it is used.
    int i = 0;
    // The first two values are the anchor as fractions of the background, the third is the
    // diameter, so {0.5, 0.5, 3} is a dot 3 units wide in the middle. The scatter spreads with the
    // screen while the dots keep their size.
    for (const auto& d : dots) {
        auto& o =
            engine::createUiObject(scene, "yildizNokta" + std::to_string(++i), &bg, {d[2], d[2]});
        placeAt(o, {d[0], d[1]}, {0, 0});
        auto& img = o.addComponent<Image>();
        img.shape = Image::Shape::Ellipse;
        img.panel.fill = Color(1, 1, 1, 0.8f);
        img.raycastTarget = false;
    }
}

// A clip that moves each named child of the animated object from (x + dx, y) to (x, y).
AnimationClip slideClip(float lengthSec, const std::vector<std::pair<std::string, Vec3>>& children,
                        float fromDx, float toDx, Ease ease) {
    // Both ends are offsets from the child's resting place, and equal offsets give a clip that
    // simply holds a pose. Children are addressed by name, so a name in the list has to match the
    // object's name exactly.
    AnimationClip clip(lengthSec);
    for (const auto& [path, pos] : children) {
        clip.position(
            {{0, {pos.x + fromDx, pos.y, pos.z}}, {lengthSec, {pos.x + toDx, pos.y, pos.z}, ease}},
            path);
    }
    return clip;
}

}  // namespace

// ---- Small parts ----

void placeAt(GameObject& obj, Vec2 anchor, Vec2 offset) {
    // The pivot is set to the middle, so `offset` runs from the anchor to the object's centre. The
    // present sizeDelta is handed back unchanged, which means the size has to be set before this
    // call.
    auto& rt = RectTransform::of(obj);
    rt.place(anchor, {0.5f, 0.5f}, offset, rt.sizeDelta);
}

// Anchors at opposite corners with zero offsets give the object its parent's rectangle and let it
// follow when the parent is resized.
GameObject& makeStretched(Scene& scene, std::string name, GameObject* parent) {
    auto& obj = engine::createUiObject(scene, std::move(name), parent);
    RectTransform::of(obj).setOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
    return obj;
}

// The text's lower size bound is 60% of the asked size, so 72 may go down to 43.2. The label takes
// no raycasts, because it often lies on a button that must get the tap.
engine::Text& makeLabel(Scene& scene, std::string name, GameObject* parent, Vec2 size,
                        std::string text, float fontSize, Color color) {
    auto& obj = engine::createUiObject(scene, std::move(name), parent, size);
    auto& t = obj.addComponent<engine::Text>();
    t.style.size = fontSize;
    t.style.color = color;
    t.minSize = fontSize * 0.6f;
    t.raycastTarget = false;
    t.setText(std::move(text));
    return t;
}

// Whether the panel takes raycasts is left at the component's default; callers for whom it matters
// set it on the Image afterwards.
GameObject& makePanel(Scene& scene, std::string name, GameObject* parent, Vec2 size, float radius) {
    auto& obj = engine::createUiObject(scene, std::move(name), parent, size);
    auto& img = obj.addComponent<Image>();
    img.setPanel(look::panelStyle(radius));
    return obj;
}

// Contents are laid out from the button's size. For 330 x 130 with icon and caption, the icon is
// 75.4 wide and centred at x = -98.7, and the caption gets 208.5 units centred at 48.75. Without a
// caption the icon sits in the middle, without an icon the caption does. The children are named
// "icon" and "label"; buildSideMenu looks the second one up by that name.
engine::Button& makeButton(Scene& scene, std::string name, GameObject* parent, Vec2 size,
                           Color face, Color lip, engine::SpritePtr iconSprite,
                           std::string caption) {
    auto& obj = engine::createUiObject(scene, std::move(name), parent, size);
    auto& img = obj.addComponent<Image>();
    // The corner radius follows the shorter side, so 330 x 130 gets a radius of 39 and wide
    // buttons are not rounder than square ones of the same height.
    img.setPanel(look::buttonStyle(face, lip, std::min(size.x, size.y) * 0.3f));
    auto& button = obj.addComponent<engine::Button>();
    addTapSound(button);
    const float lipUp = 4;  // the face sits above the lip, so centre the contents on the face
    if (iconSprite) {
        const float side = std::min(size.x, size.y) * 0.58f;
        auto& ic = iconObject(scene, "icon", &obj, iconSprite, {side, side});
        // Half the width to the left edge, half the icon back in, then a margin of 22% of the
        // height.
        const float x = caption.empty() ? 0 : -size.x / 2 + side / 2 + size.y * 0.22f;
        ic.transform().localPosition = {x, lipUp, 0};
    }
    if (!caption.empty()) {
        // Width kept free for the icon. The label loses it on the left, so its centre moves right
        // by half of it; the 24 taken off as well is the side margin.
        const float iconSpace = iconSprite ? std::min(size.x, size.y) * 0.75f : 0;
        auto& label = makeLabel(scene, "label", &obj, {size.x - iconSpace - 24, size.y - 20},
                                std::move(caption), std::min(48.0f, size.y * 0.4f), Color::white());
        label.gameObject().transform().localPosition = {iconSpace / 2, lipUp, 0};
    }
    return button;
}

// makeButton already calls this, so calling it again on such a button would add a second source
// and play the sound twice.
void addTapSound(engine::Button& button) {
    // Every tap is heard: a child knows the button took it even before anything moves.
    auto& source = button.gameObject().addComponent<engine::AudioSource>();
    // The listener holds a handle instead of a reference, so a click that comes after the source
    // is gone finds null and stays silent.
    engine::Handle<engine::AudioSource> h(&source);
    button.onClick.add([h] {
        if (auto* s = h.get()) s->playOneShot(sfx("tap"));
    });
}

// ---- The frame ----

ActivityScene buildActivityScene(Scene& scene, Backdrop backdrop) {
    // Holds plain pointers to objects that belong to the scene, so the result must not be used
    // after the scene is gone.
    ActivityScene parts;
    auto& cam = scene.createObject("Main Camera");
    cam.transform().localPosition = {0, 0, -10};
    auto& camera = cam.addComponent<engine::Camera>();
    // The clear colour matches the start of the backdrop's gradient, so an area the background
    // leaves bare does not stand out.
    camera.backgroundColor = backdrop == Backdrop::Sky ? look::kSkyTop : look::kSpace;
    parts.camera = &cam;

    auto& canvas = engine::createCanvas(scene, "Canvas");
    canvas.gameObject().tag = "Canvas";
    parts.canvas = &canvas.gameObject();

    // The layers are siblings and their order of creation is their stacking order, back to front.
    // Moving one of these calls changes what covers what: panels have to come after the play and
    // effects layers, and the side menu comes last so that it lies over the tutorial too.
    parts.background = &makeStretched(scene, "background", parts.canvas);
    if (backdrop == Backdrop::Sky)
        skyBackground(scene, *parts.background);
    else
        spaceBackground(scene, *parts.background);
    parts.play = &makeStretched(scene, "oyunKatmani", parts.canvas);
    parts.hud = &makeStretched(scene, "hudKatmani", parts.canvas);
    parts.hud->addComponent<engine::SafeArea>();  // corner buttons clear of cut-outs
    parts.effects = &makeStretched(scene, "efektKatmani", parts.canvas);
    parts.panels = &makeStretched(scene, "panelKatmani", parts.canvas);
    parts.tutorial = &makeStretched(scene, "tutorialKatmani", parts.canvas);
    parts.menu = &makeStretched(scene, "menuKatmani", parts.canvas);
    return parts;
}

// ---- Shared pieces ----

GameObject& buildPlayPanel(Scene& scene, const ActivityScene& parts, ActivityController& ctrl,
                           const std::string& title) {
    // The panel carries the title, a hint and the play button. Its text is placed once here and
    // not touched again by this code.
    auto& panel = makePanel(scene, "playPanel", parts.panels, {860, 560}, 48);
    auto& heading = makeLabel(scene, "playBaslik", &panel, {760, 110}, title, 72);
    heading.gameObject().transform().localPosition = {0, 160, 0};
    auto& hint = makeLabel(scene, "playAlt", &panel, {760, 60}, "Hazır olunca başla!", 40,
                           Color::hex(0x6B6E85));
    hint.style.font = engine::FontStyle::Regular;
    hint.gameObject().transform().localPosition = {0, 80, 0};
    auto& play = makeButton(scene, "playbutton", &panel, {260, 220}, look::kSuccess,
                            look::kSuccessLip, icon(scene, Icon::Play, 192));
    play.gameObject().transform().localPosition = {0, -110, 0};
    // The button does not start the game itself; it asks the controller, which decides in
    // checkPlayable.
    engine::bindClick(play, ctrl, [](ActivityController& c) { c.checkPlayable(); });

    auto& an = panel.addComponent<Animator>();
    // A state without a clip: the panel rests as it was laid out until the leaving state is
    // played.
    an.addState("playPanelIdle");
    // The panel swells to 1.06 in the first 0.1 s, then shrinks to nothing by 0.35 s. The active
    // track switches it off at that same moment, so an invisible panel does not stay behind and
    // catch taps.
    AnimationClip leave(0.35f);
    leave.scale({{0, {1, 1, 1}}, {0.1f, {1.06f, 1.06f, 1}}, {0.35f, {0, 0, 1}, Ease::In}});
    leave.active({{0, true}, {0.35f, false}});
    // Leaves by the state the controller plays on it ("play" unless the kind names another).
    an.addState(ctrl.traits().playPanelState, leave);

    // These fields are how the controller reaches the panel later; ActivityControllerOf::editList,
    // for one, shows `playbutton` once the question list is pruned.
    ctrl.playPanel = &panel;
    ctrl.playbutton = &play.gameObject();
    return panel;
}

// Game content belongs under the returned panel, since the whole panel slides in as one piece.
GameObject& buildGamePanel(Scene& scene, const ActivityScene& parts, ActivityController& ctrl) {
    auto& panel = makeStretched(scene, "gamePanel", parts.play);
    auto& an = panel.addComponent<Animator>();
    // One key is enough to hold a pose. It parks the panel 1300 units down, which is more than the
    // 1080 the side menu takes as full height, so the board is out of sight before the game
    // starts.
    AnimationClip hidden(0.1f);
    hidden.position({{0, {0, -1300, 0}}});
    an.addState("gamePanelIdle", hidden);
    // Starts at the idle state's position, so switching states causes no jump, then rises and
    // overshoots slightly before it settles at zero.
    AnimationClip enter(0.45f);
    enter.position({{0, {0, -1300, 0}}, {0.45f, {0, 0, 0}, Ease::OutBack}});
    an.addState("gamePanel", enter);
    ctrl.gamePanel = &panel;
    return panel;
}

engine::Button& buildPauseButton(Scene& scene, const ActivityScene& parts, ActivityController& ctrl,
                                 std::string name) {
    auto& b = makeButton(scene, std::move(name), parts.hud, {120, 120}, look::kPrimary,
                         look::kPrimaryLip, icon(scene, Icon::Pause, 128));
    // Anchored to the top left corner of the safe area. With a size of 120 the centre at (94, -90)
    // leaves 34 units to the left edge and 30 to the top.
    placeAt(b.gameObject(), {0, 1}, {94, -90});
    engine::bindClick(b, ctrl, [](ActivityController& c) { c.pause(); });
    ctrl.pauseButton = &b.gameObject();
    return b;
}

GameObject& buildSideMenu(Scene& scene, const ActivityScene& parts, ActivityController& ctrl) {
    // The menu hangs on the left edge with a fixed size, so its children keep fixed local
    // positions that its slide clips can name whatever the screen's width.
    constexpr float kWidth = 460, kShift = -540;
    auto& menu = engine::createUiObject(scene, "solMenu", parts.menu, {kWidth, 1080});
    RectTransform::of(menu).place({0, 0.5f}, {0, 0.5f}, {0, 0}, {kWidth, 1080});

    // Dims the whole screen behind the menu. It is centred on the menu's left edge, so it reaches
    // 4000 units to the right, and it is made before the panel and the buttons so that they lie
    // over it.
    auto& cover = engine::createUiObject(scene, "solMenuPerde", &menu, {8000, 4000});
    auto& coverImg = cover.addComponent<Image>();
    coverImg.color = Color(look::kInk.r, look::kInk.g, look::kInk.b, 0.45f);

    auto& panel = makePanel(scene, "solMenuPanel", &menu, {400, 940}, 40);
    // Taps that miss the buttons stop at the panel instead of reaching what lies below.
    panel.getComponent<Image>()->raycastTarget = true;

    const Vec2 buttonSize{330, 130};
    auto& resume = makeButton(scene, "resume", &menu, buttonSize, look::kSuccess, look::kSuccessLip,
                              icon(scene, Icon::Play, 128), "Devam");
    // The music button's name is its state ("sesAcik"/"sesKapat"), so the slide clips move a
    // holder with a fixed name instead: a renamed button must still slide with the menu.
    auto& musicSlot = engine::createUiObject(scene, "muzikYeri", &menu, buttonSize);
    // The button is left at its holder's centre; the holder is what gets placed and moved.
    auto& music = makeButton(scene, "sesAcik", &musicSlot, buttonSize, look::kAccent,
                             look::kAccentLip, icon(scene, Icon::MusicOn, 128), "Müzik");
    auto& retry = makeButton(scene, "retryGame", &menu, buttonSize, look::kPrimary,
                             look::kPrimaryLip, icon(scene, Icon::Retry, 128), "Tekrar");
    auto& home = makeButton(scene, "anaMenu", &menu, buttonSize, Color::hex(0x4FA3E0),
                            Color::hex(0x2D77B3), icon(scene, Icon::Home, 128), "Ana Menü");
    auto& title = makeLabel(scene, "solMenuBaslik", &menu, {360, 90}, "Mola", 64);

    // Local positions in the menu's space: its pivot is the left edge's middle.
    const float cx = 24 + 200;
    // Resting places while the menu is open. The buttons are 160 apart and 130 high, which leaves
    // gaps of 30. A name here is also the path its slide track uses, so renaming an object means
    // changing it here as well.
    std::vector<std::pair<std::string, Vec3>> layout = {
        {"solMenuPanel", {cx, 0, 0}}, {"resume", {cx, 220, 0}},   {"muzikYeri", {cx, 60, 0}},
        {"retryGame", {cx, -100, 0}}, {"anaMenu", {cx, -260, 0}}, {"solMenuBaslik", {cx, 380, 0}},
    };
    // Runs parallel to `layout`, index by index: a new or moved entry there needs the same change
    // here, or objects get each other's places.
    GameObject* objs[] = {&panel,
                          &resume.gameObject(),
                          &musicSlot,
                          &retry.gameObject(),
                          &home.gameObject(),
                          &title.gameObject()};
    // Places everything where the closed state holds it, so the menu is out of sight even before
    // its animator runs. The panel spans x 24 to 424 when open and -516 to -116 when shifted.
    for (size_t i = 0; i < layout.size(); ++i)
        objs[i]->transform().localPosition = {layout[i].second.x + kShift, layout[i].second.y, 0};
    cover.transform().localPosition = {0, 0, 0};

    // One family: the captions share the size the longest one fits at.
    auto captions = std::make_shared<engine::TextSizeGroup>();
    // The buttons start disabled because the menu starts closed. The caption lookup allows for a
    // button without a label, as makeButton makes none for an empty caption.
    for (engine::Button* b : {&resume, &music, &retry, &home}) {
        b->setEnabled(false);
        if (GameObject* label = b->gameObject().findChild("label"))
            if (auto* t = label->getComponent<engine::Text>()) t->setSizeGroup(captions);
    }
    engine::bindClick(resume, ctrl, [](ActivityController& c) { c.resume(); });
    engine::bindClick(music, ctrl, [](ActivityController& c) { c.muzikKapat(); });
    engine::bindClick(retry, ctrl, [](ActivityController& c) { c.retryGame(); });
    engine::bindClick(home, ctrl, [](ActivityController& c) { c.anaMenu(); });

    auto& an = menu.addComponent<Animator>();
    // The same offset at both ends makes this a still pose off the left edge.
    an.addState("solMenuKapali", slideClip(0.05f, layout, kShift, kShift, Ease::Linear));
    AnimationClip open = slideClip(0.35f, layout, kShift, 0, Ease::OutBack);
    // The cover is not in `layout`, since it must stay put while the rest slides, so it gets a
    // track of its own. It ends at 0.45, the alpha of its colour above, 0.1 s before the slide is
    // over.
    open.alpha({{0, 0}, {0.25f, 0.45f}}, "solMenuPerde");
    an.addState("solMenuOpen", open);
    // The way back starts at offset 0, where the open clip ends, and finishes at the closed pose.
    AnimationClip exit = slideClip(0.3f, layout, 0, kShift, Ease::In);
    an.addState("solMenuExit", exit);

    ctrl.solMenu = &menu;
    ctrl.sesKontrolButton = &music.gameObject();
    // The pictures for the two states of the music button, at the same 128 size as the icon it was
    // built with.
    ctrl.acikSprite = icon(scene, Icon::MusicOn, 128);
    ctrl.kapaliSprite = icon(scene, Icon::MusicOff, 128);
    return menu;
}

// The bar is a frame with a fill inside it, a slider that works the fill, and a text beside it.
// The timeBar component ties them together through its fields and is what the controller gets.
timeBar& buildTimeBar(Scene& scene, const ActivityScene& parts, ActivityController& ctrl) {
    auto& frame = engine::createUiObject(scene, "timeBar", parts.hud, {760, 70});
    // Hangs from the middle of the top edge: 70 high and centred at -70, it covers 35 to 105 units
    // below the edge.
    placeAt(frame, {0.5f, 1}, {0, -70});
    auto& frameImg = frame.addComponent<Image>();
    engine::PanelStyle st = look::panelStyle(35);
    st.fill = Color::hex(0xEDE4D0);
    frameImg.setPanel(st);
    frameImg.raycastTarget = false;

    // 720 x 40 inside a frame of 760 x 70 leaves a rim of 20 at the ends and 15 above and below.
    auto& area = engine::createUiObject(scene, "fillArea", &frame, {720, 40});
    auto& fillObj = engine::createUiObject(scene, "fill", &area, {720, 40});
    auto& fill = fillObj.addComponent<Image>();
    engine::PanelStyle fs;
    fs.fill = Color::white();
    fs.radius = 20;
    fill.setPanel(fs);
    fill.raycastTarget = false;

    auto& slider = frame.addComponent<engine::Slider>();
    slider.setFillImage(&fill);
    auto& text = makeLabel(scene, "sureText", &frame, {120, 70}, "", 44);
    // Anchored to the frame's right end and centred 80 beyond it. At 120 wide the text starts 20
    // units outside the frame, so it does not cover the fill.
    placeAt(text.gameObject(), {1, 0.5f}, {80, 0});

    auto& bar = frame.addComponent<timeBar>();
    bar.slider = &slider;
    bar.fill = &fill;
    bar.sureText = &text;
    // The low end takes the error colour, the middle the star colour and the full end the success
    // colour.
    bar.gradient = engine::Gradient({{0, look::kError}, {0.5f, look::kStar}, {1, look::kSuccess}});
    ctrl.timeBar = &bar;
    return bar;
}

GameObject& buildScoreboard(Scene& scene, const ActivityScene& parts, ActivityController& ctrl) {
    // The board behind the score is dimmed, so the score stands out from what is left of play.
    auto& dim = makeStretched(scene, "scoreboardPerde", parts.panels);
    // Made before the board in the same layer, so it lies behind the board and over the play and
    // HUD layers.
    auto& dimImg = dim.addComponent<Image>();
    dimImg.color = Color(look::kInk.r, look::kInk.g, look::kInk.b, 0.5f);
    // The board and its dimming cover are separate siblings, so showing or hiding one does not
    // affect the other; the controller holds a pointer to both.
    dim.hide();
    ctrl.scoreboardDim = &dim;
    ctrl.hudLayer = parts.hud;
    auto& board = makePanel(scene, "scoreboard", parts.panels, {980, 780}, 56);
    board.getComponent<Image>()->raycastTarget = true;  // the game under it takes no taps
    auto& heading = makeLabel(scene, "scoreBaslik", &board, {800, 100}, "Tebrikler!", 76);
    heading.gameObject().transform().localPosition = {0, 300, 0};

    // Stars on a ribbon: child 0 is the ribbon, then the stars left to right.
    auto& starsObj = engine::createUiObject(scene, "stars", &board, {640, 190});
    starsObj.transform().localPosition = {0, 140, 0};
    // The ribbon has to be created before the stars: it takes child index 0, which puts star1 to
    // star3 at indexes 1 to 3. An object added ahead of it would shift them.
    auto& ribbon = engine::createUiObject(scene, "starsBase", &starsObj, {600, 90});
    ribbon.transform().localPosition = {0, -30, 0};
    auto& ribbonImg = ribbon.addComponent<Image>();
    engine::PanelStyle rs = look::buttonStyle(look::kAccent, look::kAccentLip, 45);
    ribbonImg.setPanel(rs);
    ribbonImg.raycastTarget = false;
    // Offsets and sizes of the three stars: the middle one is 30 higher and 180 wide against 150
    // for its neighbours, which forms an arch.
    const float starX[] = {-190, 0, 190};
    const float starY[] = {0, 30, 0};
    const float starSide[] = {150, 180, 150};
    for (int i = 0; i < 3; ++i) {
        auto& star = iconObject(scene, "star" + std::to_string(i + 1), &starsObj,
                                icon(scene, Icon::StarUnlit, 192), {starSide[i], starSide[i]});
        star.transform().localPosition = {starX[i], starY[i], 0};
        // Every star has its own animator, so stars can be lit one at a time and any number of
        // them can stay unlit.
        auto& an = star.addComponent<Animator>();
        an.addState("starIdle");
        // The lit picture is swapped in at time 0 while the star jumps to 30% size, then it grows
        // back with an overshoot and turns from -25 degrees to upright.
        AnimationClip lit(0.45f);
        lit.sprite({{0, icon(scene, Icon::StarLit, 192)}});
        lit.scale({{0, {0.3f, 0.3f, 1}}, {0.45f, {1, 1, 1}, Ease::OutBack}});
        lit.rotationZ({{0, -25}, {0.45f, 0, Ease::Out}});
        an.addState("scoreStarsAnim", lit);
    }

    // Created without a sprite; the first grade picture is set further down, once the list exists.
    auto& gradeObj = iconObject(scene, "scoreImage", &board, nullptr, {190, 190});
    gradeObj.transform().localPosition = {-250, -80, 0};
    auto& score = makeLabel(scene, "scoreText", &board, {360, 170}, "", 150, look::kInk);
    score.gameObject().transform().localPosition = {120, -80, 0};

    auto& retry = makeButton(scene, "retryGame", &board, {330, 130}, look::kPrimary,
                             look::kPrimaryLip, icon(scene, Icon::Retry, 128), "Tekrar");
    retry.gameObject().transform().localPosition = {-185, -280, 0};
    engine::bindClick(retry, ctrl, [](ActivityController& c) { c.retryGame(); });
    auto& home = makeButton(scene, "anaMenu", &board, {330, 130}, Color::hex(0x4FA3E0),
                            Color::hex(0x2D77B3), icon(scene, Icon::Home, 128), "Ana Menü");
    home.gameObject().transform().localPosition = {185, -280, 0};
    engine::bindClick(home, ctrl, [](ActivityController& c) { c.anaMenu(); });

    // These two are bare markers without an image. They stand 40 units above the bottom edge at
    // 15% and 85% of the width, so they keep their distance from the sides on wide screens.
    auto& pos1 = engine::createUiObject(scene, "confetiFxPos1", parts.panels, {10, 10});
    placeAt(pos1, {0.15f, 0}, {0, 40});
    auto& pos2 = engine::createUiObject(scene, "confetiFxPos2", parts.panels, {10, 10});
    placeAt(pos2, {0.85f, 0}, {0, 40});

    // Hidden after its parts are in place; the pointers below stay valid while it is hidden.
    board.hide();
    ctrl.scoreboard = &board;
    ctrl.scoreText = &score;
    ctrl.scoreImage = gradeObj.getComponent<Image>();
    ctrl.scoreSprite = {emoji(scene, "trophy", Icon::Trophy),
                        emoji(scene, "star-struck", Icon::Smile),
                        emoji(scene, "thumbs-up-default", Icon::ThumbsUp)};
    // Gives the picture its first entry, so the board has something to show before a grade is
    // chosen.
    if (ctrl.scoreImage) ctrl.scoreImage->setSprite(ctrl.scoreSprite.front());
    ctrl.stars = &starsObj;
    ctrl.confetiFxPos1 = &pos1;
    ctrl.confetiFxPos2 = &pos2;
    return board;
}

void buildControllerSounds(Scene& scene, const ActivityScene& parts, ActivityController& ctrl,
                           GameObject& owner) {
    // The sources are children of `owner`, so they live and go with it. They differ in role and
    // volume, which is why the theme, the confetti and the outcome do not share one source.
    auto& theme = scene.createObject("temeAS", &owner).addComponent<engine::AudioSource>();
    theme.setRole(engine::AudioRole::Music);  // sinks further while a voice speaks
    theme.setClip(themeMusic());
    theme.setVolume(0.35f);  // the theme sits under the voices
    auto& confetti =
        scene.createObject("confettiSound", &owner).addComponent<engine::AudioSource>();
    confetti.setClip(sfx("confetti"));
    confetti.setVolume(0.8f);
    ctrl.temeAS = &theme;
    ctrl.confettiSound = &confetti;
    // Gets no clip here, unlike the two sources above.
    ctrl.outcomeSound =
        &scene.createObject("outcomeSound", &owner).addComponent<engine::AudioSource>();
    ctrl.confetiFX = confettiTemplate();
    ctrl.starsFX = sparkleTemplate();
    // Two parents for effects: the effects layer lies below the panels, so a burst there is
    // covered by an open panel, while one made under the panels layer can show over it.
    ctrl.fxParent = parts.effects;
    ctrl.panelFxParent = parts.panels;
}

// ---- Tutorials ----

GameObject& buildTutorialPanel(Scene& scene, const ActivityScene& parts,
                               TutorialController& tutorial,
                               const std::vector<TutorialLine>& lines) {
    auto& panel = makePanel(scene, "tutorialPanel", parts.tutorial, {1440, 172}, 40);
    panel.getComponent<Image>()->raycastTarget = false;  // the child can play under it
    // Sits at the bottom middle: 172 high and centred at 108, it covers 22 to 194 units above the
    // edge.
    placeAt(panel, {0.5f, 0}, {0, 108});
    auto& guide =
        iconObject(scene, "tutorialRehber", &panel, emoji(scene, "owl", Icon::Smile), {150, 150});
    // The row is filled edge to edge within the panel's -720 to 720: the guide takes -700 to -550,
    // the text -530 to 510 and the skip button 525 to 695. Widening one part means moving its
    // neighbours.
    guide.transform().localPosition = {-625, 8, 0};
    auto& text = makeLabel(scene, "tutorialText", &panel, {1040, 150}, "", 46);
    text.style.hAlign = engine::HAlign::Left;
    text.gameObject().transform().localPosition = {-10, 0, 0};
    auto& as = scene.createObject("tutorialAS", &panel).addComponent<engine::AudioSource>();
    as.setRole(engine::AudioRole::Voice);
    // A child who knows the game need not sit through it again.
    auto& skip = makeButton(scene, "tutorialGec", &panel, {170, 96}, look::kPrimary,
                            look::kPrimaryLip, nullptr, "Geç");
    skip.gameObject().transform().localPosition = {610, 0, 0};
    engine::bindClick(skip, tutorial, [](TutorialController& t) { t.skip(); });

    // Each given line becomes one entry of a single script, in the same order.
    TutorialController::konusmaMetni script;
    for (const TutorialLine& l : lines) {
        TutorialController::lettesStop line;
        line.metinler = l.text;
        // A line without a voice file leaves the path field at its default instead of pointing it
        // at the bare voice directory.
        if (!l.voiceFile.empty())
            line.metinSesDosyasi = engine::AppPaths::assetPath("voice/" + l.voiceFile);
        line.animasyon = l.animation;
        line.isStop = l.isStop;
        script._lettersList.push_back(std::move(line));
    }
    // Appends, while the pointers below are overwritten. A second call for the same tutorial would
    // therefore keep both scripts but leave it connected to the newer panel alone.
    tutorial._konusmaMetniList.push_back(std::move(script));
    tutorial.tutorialPanel = &panel;
    tutorial.tutorialText = &text;
    tutorial.tutorialAS = &as;
    panel.hide();
    return panel;
}

namespace {

// Settings key -> its lines, read once from the resource.
std::unordered_map<std::string, std::vector<TutorialLine>> readTutorialLines() {
    // Splits the resource into rows and the rows into cells. A row's place in the resource sets
    // its place among its key's lines; the number in its second cell does not sort anything.
    std::unordered_map<std::string, std::vector<TutorialLine>> byKey;
    const std::string text = engine::AppPaths::textResource("tutorials.txt");
    if (text.empty()) engine::log::error("tutorials.txt is missing: tutorials have no lines");
    // The views point into `text`, so cells are copied into strings before they are stored in the
    // map that outlives it.
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view row = rest.substr(0, end);
        // A last row without a newline leaves `end` at npos; the row then takes all that is left
        // and the empty rest ends the loop.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        // Rows may end in CR LF; a CR left on would become part of the last cell, and "stop" would
        // no longer match.
        if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
        if (row.empty() || row.front() == '#') continue;
        std::vector<std::string_view> cells;
        // Empty cells are kept, so "a|1||stop" gives four cells with an empty third one, and the
        // stop mark stays in its column.
        for (size_t at = 0;;) {
            const size_t bar = row.find('|', at);
            cells.push_back(row.substr(at, bar == std::string_view::npos ? bar : bar - at));
            if (bar == std::string_view::npos) break;
            at = bar + 1;
        }
        // The key and the number must not be empty because they form the voice file's name. The
        // text may be empty. A bad row costs just itself, not the rows after it.
        if (cells.size() < 3 || cells[0].empty() || cells[1].empty()) {
            engine::log::warning("tutorials.txt: a line that is not key|n|text|stop is skipped");
            continue;
        }
        const std::string key(cells[0]);
        TutorialLine line;
        line.text = std::string(cells[2]);
        // Key "a" with number "2" gives "a-2.mp3". The name is set whether or not such a file
        // exists.
        line.voiceFile = key + "-" + std::string(cells[1]) + ".mp3";
        // The match is exact, so "Stop" or a trailing space does not count, and cells after the
        // fourth are ignored.
        line.isStop = cells.size() > 3 && cells[3] == "stop";
        byKey[key].push_back(std::move(line));
    }
    return byKey;
}

}  // namespace

// Returns a copy, so a caller can add its animations without changing the cached lines. An unknown
// key gives an empty list and a warning, not an error.
std::vector<TutorialLine> tutorialLines(std::string_view key) {
    // The resource is read on the first call and kept for the rest of the run.
    static const auto byKey = readTutorialLines();
    auto it = byKey.find(std::string(key));
    if (it != byKey.end()) return it->second;
    engine::log::warning("tutorials.txt has no lines for " + std::string(key));
    return {};
}

// Fetches the lines by the tutorial's settings key, adds the animations and hands over to the
// other overload. Line numbers count from 1: with four lines, 1 goes to index 0, while 0 and 5 are
// ignored. If two entries name the same line, the later one wins.
GameObject& buildTutorialPanel(Scene& scene, const ActivityScene& parts,
                               TutorialController& tutorial,
                               std::initializer_list<TutorialAnimation> animations) {
    std::vector<TutorialLine> lines = tutorialLines(tutorial.settingsKey());
    for (const TutorialAnimation& a : animations)
        if (a.line >= 1 && a.line <= static_cast<int>(lines.size()))
            lines[a.line - 1].animation = a.animation;
    return buildTutorialPanel(scene, parts, tutorial, lines);
}

// The open and close buttons get their tap sound but no action here; the caller connects them
// through the returned pointers, whose order has to match the struct's fields.
InfoPanelParts buildInfoPanelParts(Scene& scene, const ActivityScene& parts,
                                   const std::string& text, const InfoPanelLook& style) {
    auto& open = makeButton(scene, "open", parts.hud, {110, 110}, look::kAccent, look::kAccentLip,
                            icon(scene, Icon::Info, 128));
    // The top right corner of the safe area: at 110 wide, the centre 90 units in leaves 35 to both
    // edges.
    placeAt(open.gameObject(), {1, 1}, {-90, -90});
    // The tutorial layer lies over the panels layer, so this choice decides whether the tutorial
    // can cover the info panel.
    auto& panel = makePanel(scene, "infoPanel", style.overTutorial ? parts.tutorial : parts.panels,
                            style.size, 48);
    // Keeps taps on the panel from reaching the game beneath it.
    panel.getComponent<Image>()->raycastTarget = true;
    auto& body = makeLabel(scene, "infoText", &panel, style.textSize, text, style.fontSize);
    body.style.font = engine::FontStyle::Regular;
    body.gameObject().transform().localPosition = {0, style.textY, 0};
    auto& close = makeButton(scene, "close", &panel, {style.closeSide, style.closeSide},
                             look::kError, Color::hex(0xC73A3F), icon(scene, Icon::Close, 128));
    close.gameObject().transform().localPosition = {style.closeAt.x, style.closeAt.y, 0};
    panel.hide();
    return {&panel, &open, &close};
}

// The hand is 150 high and centred 70 below the point, which brings its top edge to 5 above it. It
// is returned hidden, so the caller has to show it.
GameObject& buildTapHint(Scene& scene, GameObject* parent, Vec2 at, std::string name) {
    auto& hand =
        iconObject(scene, std::move(name), parent,
                   emoji(scene, "backhand-index-pointing-up-default", Icon::Tap, 192), {150, 150});
    // The fingertip is the top of the picture: put it on the point.
    hand.transform().localPosition = {at.x + 20, at.y - 70, 0};
    auto& an = hand.addComponent<Animator>();
    // One press per second: down to 82% at 0.25 s, back at 0.5 s, then a rest until the loop
    // starts again.
    AnimationClip tap(1.0f, true);
    tap.scale({{0, {1, 1, 1}},
               {0.25f, {0.82f, 0.82f, 1}, Ease::InOut},
               {0.5f, {1, 1, 1}, Ease::Out},
               {1.0f, {1, 1, 1}}});
    // The keys hold places worked out from `at`, so moving the hand afterwards does not last while
    // this clip plays; a new target needs a new hint.
    tap.position({{0, {at.x + 20, at.y - 60, 0}},
                  {0.25f, {at.x + 20, at.y - 75, 0}},
                  {0.5f, {at.x + 20, at.y - 60, 0}}});
    an.addState("tapHintLoop", tap);
    hand.hide();
    return hand;
}

GameObject& buildDragHint(Scene& scene, GameObject* parent, Vec2 from, Vec2 to, std::string name) {
    auto& hand =
        iconObject(scene, std::move(name), parent,
                   emoji(scene, "backhand-index-pointing-up-default", Icon::Tap, 192), {150, 150});
    // Both ends get the tap hint's shift, so the fingertip and not the picture's centre travels
    // from `from` to `to`.
    const Vec3 a{from.x + 20, from.y - 70, 0}, b{to.x + 20, to.y - 70, 0};
    hand.transform().localPosition = a;
    auto& an = hand.addComponent<Animator>();
    AnimationClip drag(2.0f, true);
    // The hand waits 0.3 s at the start, travels until 1.4 s and stays at the goal until 2 s, when
    // the loop puts it back at once.
    drag.position({{0, a}, {0.3f, a}, {1.4f, b, Ease::InOut}, {2.0f, b}});
    // The hand shrinks to 85% during the opening wait, as if pressing, keeps that size for the
    // whole way and lets go by 1.6 s, after it has arrived.
    drag.scale(
        {{0, {1, 1, 1}}, {0.3f, {0.85f, 0.85f, 1}}, {1.4f, {0.85f, 0.85f, 1}}, {1.6f, {1, 1, 1}}});
    an.addState("dragHintLoop", drag);
    hand.hide();
    return hand;
}

}  // namespace game
