/*
 * Builds the menu, loading and about scenes in code and registers them by name. The menu builder
 * creates the screens as layers under one canvas, hands them to gameMenuController and binds the
 * buttons to its methods; from then on the controller decides what is shown. Creation order
 * matters, because later layers lie over earlier ones: unit list, clouds, activity list, busy
 * layer, warning, quit question, transition overlay. The loading scene is a shell around
 * loadingManager, and the about scene lets SceneDemo switch between two panels. Registration has
 * to come before a scene is loaded by its name.
 */
#include "game/menu/menu_scenes.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/file_util.h"
#include "engine/render/camera.h"
#include "engine/ui/bind.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/activities/kinds.h"
#include "game/activity/scene_pieces.h"
#include "game/cache/activity_downloader.h"
#include "game/cache/bulk_download_offer.h"
#include "game/cache/data_bar.h"
#include "game/catalogue/selection_state.h"
#include "game/kit/art.h"
#include "game/kit/widgets.h"
#include "game/menu/game_menu_controller.h"
#include "game/menu/small_menus.h"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::Vec2;

// Both counts fix a pool of buttons that the builder creates up front and the controller later
// fills from the catalogue. Twelve buttons in four columns make three rows; for units that needs 3
// * 150 + 2 * 40 = 530 of the grid's 640 units of height.
constexpr int kUnitButtons = 12;
// Three rows of activity buttons need 3 * 236 + 2 * 36 = 780 units, exactly the height of their
// grid, so a larger count needs smaller cells or a taller grid.
constexpr int kActivityButtons = 12;

/// A dimmed full-screen layer that takes every press behind a modal panel.
GameObject& modalLayer(Scene& s, const std::string& name, GameObject& canvas) {
    auto& go = look::stretch(s, name, &canvas);
    // This image keeps its default hit testing, unlike the decorative images elsewhere, because it
    // is what stops presses from reaching the screen underneath.
    auto& dim = go.addComponent<engine::Image>();
    dim.color = Color(0.106f, 0.141f, 0.251f, 0.55f);
    return go;
}

/// Places `go` at a corner (or edge) `c` of its parent, `pos` from it. The pivot stays at the
/// centre so children built around the centre stay inside.
void corner(GameObject& go, Vec2 c, Vec2 pos, Vec2 size) {
    // Moves the centre pivot inwards by half the size, so `pos` stays the gap between the corner
    // and the nearest edges. The exit button, with c {0, 1}, pos {40, -40} and size {130, 130},
    // gets 40 + 65 = 105 and -40 - 65 = -105, a margin of 40 on both sides.
    Vec2 centre{pos.x + (0.5f - c.x) * size.x, pos.y + (0.5f - c.y) * size.y};
    engine::RectTransform::of(go).place(c, {0.5f, 0.5f}, centre, size);
}

// The returned button sits on the inner icon and the disc is its parent, so a caller that wants to
// move the whole widget must place gameObject().parent(). The disc takes no presses; the pressable
// icon is 64 % of the size, 83.2 units for a 130 unit disc.
engine::Button& iconButton(Scene& s, const std::string& name, GameObject* parent,
                           engine::SpritePtr sprite, Vec2 size) {
    // A cream disc behind the button keeps the light speaker art readable on the sky.
    auto& disc = look::uiObject(s, name + "Zemin", parent, size);
    auto& d = disc.addComponent<engine::Image>();
    engine::PanelStyle ps;
    ps.fill = look::kPanel;
    ps.radius = size.y / 2;
    ps.outlineWidth = 4;
    ps.outline = look::kInk;
    d.setPanel(ps);
    d.raycastTarget = false;
    auto& go = look::uiObject(s, name, &disc, {size.x * 0.64f, size.y * 0.64f});
    auto& img = go.addComponent<engine::Image>();
    img.setSprite(std::move(sprite));
    img.preserveAspect = true;
    return go.addComponent<engine::Button>();
}

/// A round badge button with an emoji on it (home, exit, about).
engine::Button& badgeButton(Scene& s, const std::string& name, GameObject* parent,
                            engine::SpritePtr sprite, Vec2 size) {
    auto& b =
        look::button(s, name, parent, "", size, {0, 0}, look::kPanel, Color::hex(0xD9CDB0), 30);
    // Relies on look::button keeping its Image on the button object itself. Half the height as
    // corner radius makes a square button round: 130 gives 65.
    auto* img = b.gameObject().getComponent<engine::Image>();
    img->panel.radius = size.y / 2;
    auto& icon =
        look::uiObject(s, "icon", &b.gameObject(), {size.x * 0.62f, size.y * 0.62f}, {0, 4});
    auto& i = icon.addComponent<engine::Image>();
    i.setSprite(std::move(sprite));
    i.preserveAspect = true;
    // The icon covers the middle of the button and stays out of hit testing, so that presses there
    // count for the button beneath it.
    i.raycastTarget = false;
    return b;
}

// Callers choose the width to fit the four columns fixed here: 4 cells of 300 and 3 gaps of 40
// make the 1320 that both grids use.
engine::GridLayout& grid(Scene& s, const std::string& name, GameObject& parent, Vec2 size, Vec2 pos,
                         Vec2 cell, Vec2 spacing) {
    auto& go = look::uiObject(s, name, &parent, size, pos);
    auto& g = go.addComponent<engine::GridLayout>();
    g.cellSize = cell;
    g.spacing = spacing;
    g.constraint = engine::GridLayout::Constraint::FixedColumnCount;
    g.constraintCount = 4;
    g.childAlignment = engine::GridLayout::Alignment::MiddleCenter;
    return g;
}

// Clouds that drift to the right behind the activity list and come back in from the left.
class bulutHareket : public engine::Behaviour {
  public:
    float speed = 40;  // reference units per second
    const char* typeName() const override { return "bulutHareket"; }
    void update() override {
        for (GameObject* c : gameObject().children()) {
            auto& p = c->transform().localPosition;
            // The sibling index modulo 3 gives the factors 0.6, 0.8 and 1.0, so at speed 40
            // neighbouring clouds drift at 24, 32 and 40 units per second and do not move as one
            // block. Multiplying by the frame time keeps the pace independent of the frame rate.
            p.x += speed * (0.6f + 0.2f * float(c->siblingIndex() % 3)) * engine::Time::deltaTime();
            // Only x is reset, so a cloud returns at its old height. A full round is 2500 units,
            // about 62 seconds for the fastest cloud.
            if (p.x > 1250) p.x = -1250;
        }
    }
};

// The first file that exists wins, so the ogg is preferred over the mp3. With neither installed
// the result is null, and buildMenu hands that on to the audio source as it is.
std::shared_ptr<engine::AudioClip> themeClip() {
    for (const char* name : {"music/theme.ogg", "music/theme.mp3"}) {
        std::string path = engine::AppPaths::assetPath(name);
        // Seconds of music: decoded off the game thread, playing once it is in.
        if (engine::fileExists(path)) return engine::AudioClip::loadFileInBackground(path);
    }
    return nullptr;
}

void buildMenu(Scene& s) {
    // The time scale belongs to engine::Time and not to a scene, so a value left behind by the
    // previous scene would otherwise slow or stop this one. The other builders in this file reset
    // it for the same reason.
    engine::Time::setTimeScale(1);
    look::camera(s);
    auto& canvas = s.createObject("Canvas");
    canvas.tag = "Canvas";
    canvas.addComponent<engine::Canvas>();
    look::sky(s, canvas, "background");
    look::hills(s, canvas);

    auto& ctrlObj = s.createObject("gameMenuController");
    auto& m = ctrlObj.addComponent<gameMenuController>();
    // The reference to `m` is used only while the scene is being built. The stored callback
    // captures just the method pointer and receives the controller from bindClick at each press.
    auto call = [&m](engine::Button& b, void (gameMenuController::*op)()) {
        engine::bindClick(b, m, [op](gameMenuController& c) { (c.*op)(); });
    };
    // A button bound to an operation that takes the button itself (unit and activity buttons).
    auto callWith = [&m](engine::Button& b, void (gameMenuController::*op)(GameObject&)) {
        engine::bindClick(b, m, b.gameObject(),
                          [op](gameMenuController& c, GameObject& g) { (c.*op)(g); });
    };

    // Each sprite is named after the kind's code, and that name is what ties a picture in this
    // list to an activity. Keep k.code as the name when changing the art.
    for (const ActivityKind& k : activityKinds())
        m.gameNameSpriteList.push_back(
            menuSprite(s, k.art.slug, 160, k.code, k.art.letter, k.art.colour));
    m.acikSprite = menuSprite(s, "speaker-high-volume", 140, "acikSprite", "+", "#3CCB6B");
    m.kapaliSprite = menuSprite(s, "muted-speaker", 140, "kapaliSprite", "-", "#FF5A5F");

    // ---- Unit list ----
    auto& unitScreen = look::stretch(s, "menuCanvas", &canvas);
    m.menuCanvas = &unitScreen;
    auto& title = look::panel(s, "baslik", &unitScreen, {640, 130});
    corner(title.gameObject(), {0.5f, 1}, {0, -40}, {640, 130});
    look::label(s, "baslikText", &title.gameObject(), "Üniteler", {600, 110}, 72).style.color =
        look::kAccent;
    auto& unitGrid = grid(s, "uniteGrid", unitScreen, {1320, 640}, {0, -90}, {300, 150}, {40, 40});
    // Affects a last row that is not full, such as the two buttons left over from six.
    unitGrid.centreLastRow = true;
    // One button family, one size: the longest unit name sets it for all of them.
    auto unitNames = std::make_shared<engine::TextSizeGroup>();
    for (int i = 0; i < kUnitButtons; ++i) {
        auto& b = look::button(s, "bos", &unitGrid.gameObject(), "", {300, 150});
        // The label sits under a face object so the unit name is the first child's first child.
        GameObject& btn = b.gameObject();
        // The label has to be fetched before the face is moved to index 0; afterwards child(0)
        // would return the face.
        GameObject* lbl = btn.child(0);
        auto& face = look::uiObject(s, "face", &btn, {300, 150});
        face.setSiblingIndex(0);
        lbl->setParent(&face, false);
        if (auto* t = lbl->getComponent<engine::Text>()) t->setSizeGroup(unitNames);
        // The unit's picture on the left, its name beside it.
        auto& pic = look::uiObject(s, "resim", &face, {112, 112}, {-82, 4});
        auto& picImg = pic.addComponent<engine::Image>();
        picImg.preserveAspect = true;
        picImg.raycastTarget = false;
        if (auto* rt = engine::RectTransform::find(*lbl)) {
            // Splits the 300 unit face between picture and name. The picture, 112 wide around -82,
            // spans -138 to -26; the label, 160 wide around 62, spans -18 to 142, which leaves a
            // gap of 8.
            rt->sizeDelta = {160, 134};
            lbl->transform().localPosition.x = 62;
        }
        // The position in this list is the unit's position in the catalogue, so buttons must be
        // appended in the order in which the grid shows them.
        m.uniteButtonList.push_back(&btn);
        callWith(b, &gameMenuController::uniteButton);
    }
    auto& exitBtn = badgeButton(s, "exitGame", &unitScreen,
                                menuSprite(s, "door", 128, "exitGame", "X", "#FF5A5F"), {130, 130});
    corner(exitBtn.gameObject(), {0, 1}, {40, -40}, {130, 130});
    call(exitBtn, &gameMenuController::exitGame);
    auto& aboutBtn =
        badgeButton(s, "hakkinda", &unitScreen,
                    menuSprite(s, "information", 128, "hakkinda", "i", "#8B5CF6"), {130, 130});
    corner(aboutBtn.gameObject(), {0, 1}, {190, -40}, {130, 130});
    // Opens its scene directly and captures nothing, so it does not depend on the controller.
    aboutBtn.onClick.add([] { engine::SceneManager::load(kAboutScene); });
    auto& musicMain = iconButton(s, "muzikAnaMenuButton", &unitScreen, m.acikSprite, {130, 130});
    corner(*musicMain.gameObject().parent(), {1, 1}, {-40, -40}, {130, 130});
    call(musicMain, &gameMenuController::muzikKapatAnaMenu);
    m.muzikAnaMenuButton = &musicMain.gameObject();

    // ---- Clouds behind the activity list ----
    auto& clouds = look::stretch(s, "bulutMove", &canvas);
    clouds.addComponent<bulutHareket>();
    struct Cloud {
        float x, y, w;
    } cloudList[] = {{-820, 330, 260}, {-200, 400, 200}, {420, 300, 300}, {980, 380, 220}};
    // One sprite serves all the clouds, made at 300 pixels to match the widest of them. The empty
    // letter leaves a plain white disc when the art is missing.
    auto cloudSprite = menuSprite(s, "cloud", 300, "bulut", "", "#FFFFFF");
    for (const auto& c : cloudList) {
        auto& o = look::uiObject(s, "bulut", &clouds, {c.w, c.w * 0.7f}, {c.x, c.y});
        auto& img = o.addComponent<engine::Image>();
        img.setSprite(cloudSprite);
        img.preserveAspect = true;
        img.raycastTarget = false;
        img.color.a = 0.9f;
    }
    m.bulutMove = &clouds;

    // ---- Activity list ----
    auto& actScreen = look::stretch(s, "etkinlikCanvas", &canvas);
    m.etkinlikCanvas = &actScreen;
    auto& unitTitle = look::panel(s, "unitBaslik", &actScreen, {900, 130});
    corner(unitTitle.gameObject(), {0.5f, 1}, {0, -40}, {900, 130});
    auto& unitLabel = look::label(s, "unitID", &unitTitle.gameObject(), "", {860, 110}, 64);
    unitLabel.style.color = look::kAccent;
    m.unitID = &unitLabel;
    auto& actGrid =
        grid(s, "etkinlikGrid", actScreen, {1320, 780}, {0, -120}, {300, 236}, {40, 36});
    // A group of its own keeps a long activity name from shrinking the unit names, and the other
    // way round.
    auto activityNames = std::make_shared<engine::TextSizeGroup>();
    for (int i = 0; i < kActivityButtons; ++i) {
        auto& go = look::uiObject(s, "bos", &actGrid.gameObject(), {300, 236});
        auto& face = go.addComponent<engine::Image>();
        engine::PanelStyle ps;
        ps.fill = look::kPanel;
        ps.radius = 30;
        ps.outlineWidth = 4;
        ps.outline = look::kInk;
        ps.lipHeight = 8;
        ps.lip = Color::hex(0xD9CDB0);
        face.setPanel(ps);
        auto& b = go.addComponent<engine::Button>();
        // Ring and label share a cell that spans -118 to 118. The ring, 28 ± 75, reaches from -47
        // to 103, and the label, -78 ± 32, from -110 to -46, so a change to either height or
        // offset soon makes them collide.
        auto& frame = look::uiObject(s, "resimCerceve", &go, {150, 150}, {0, 28});
        auto& ring = frame.addComponent<engine::Image>();
        ring.shape = engine::Image::Shape::Ellipse;
        ring.panel.fill = Color::hex(0xE3F5FF);
        ring.raycastTarget = false;
        auto& pic = look::uiObject(s, "resim", &frame, {118, 118});
        auto& picImg = pic.addComponent<engine::Image>();
        picImg.preserveAspect = true;
        picImg.raycastTarget = false;
        look::label(s, "label", &go, "", {280, 64}, 36, {0, -78}).setSizeGroup(activityNames);
        m.etkinlikButtonList.push_back(&go);
        callWith(b, &gameMenuController::sahneYukle);
    }
    auto& home = badgeButton(s, "homeButton", &actScreen,
                             menuSprite(s, "house", 128, "homeButton", "<", "#FF8A3D"), {130, 130});
    corner(home.gameObject(), {0, 1}, {40, -40}, {130, 130});
    call(home, &gameMenuController::homeButton);
    auto& musicAct = iconButton(s, "sesKontrolButton", &actScreen, m.acikSprite, {130, 130});
    corner(*musicAct.gameObject().parent(), {1, 1}, {-40, -40}, {130, 130});
    call(musicAct, &gameMenuController::muzikKapat);
    m.sesKontrolButton = &musicAct.gameObject();

    // ---- Busy layer with the download bar ----
    auto& busy = modalLayer(s, "loadingBar", canvas);
    m.loadingBar = &busy;
    auto& busyPanel = look::panel(s, "loadingPanel", &busy, {1200, 420});
    auto& busyText = look::label(s, "uyariText", &busyPanel.gameObject(),
                                 "Etkinlik hazırlanıyor...", {1100, 200}, 44, {0, 70});
    // look::bar reports the image of the bar's filled part through this pointer; dataBar needs it
    // next to the slider, and the gradient set below runs from the error colour at 0 through the
    // star colour at 0.5 to the success colour at 1.
    engine::Image* fill = nullptr;
    auto& slider =
        look::bar(s, "indirmeBari", &busyPanel.gameObject(), {1000, 64}, {0, -110}, &fill);
    auto& bar = slider.gameObject().addComponent<dataBar>();
    bar.slider = &slider;
    bar.fill = fill;
    bar.uyariText = &busyText;
    bar.gradient = engine::Gradient{{0, look::kError}, {0.5f, look::kStar}, {1, look::kSuccess}};

    // The controller reaches the downloader through downloadControl, and the downloader reaches
    // the bar through indirmeBari. It lives on an object outside the canvas, so hiding the busy
    // layer does not switch it off along with the bar.
    auto& dlObj = s.createObject("downloadControl");
    auto& dl = dlObj.addComponent<csmsDataDownload>();
    dl.indirmeBari = &bar;
    m.downloadControl = &dl;

    // ---- Warning panel ----
    auto& warn = modalLayer(s, "uyariPanel", canvas);
    m.uyariPanel = &warn;
    auto& warnPanel = look::panel(s, "uyariKutusu", &warn, {1300, 600});
    look::label(s, "uyariBaslik", &warnPanel.gameObject(), "Uyarı", {1100, 90}, 68, {0, 220})
        .style.color = look::kError;
    m.uyariText =
        &look::label(s, "uyariText", &warnPanel.gameObject(), "", {1160, 280}, 48, {0, 20});
    auto& ok = look::button(s, "uyariKapat", &warnPanel.gameObject(), "Tamam", {380, 130},
                            {0, -200}, look::kSuccess, look::kSuccessLip, 48);
    call(ok, &gameMenuController::uyariKapat);
    // Hidden once its content is complete; the controller keeps the panel and text handles and can
    // fill in a message before showing it.
    warn.hide();

    // ---- Quit question: the door button and the back key on the units screen ----
    auto& quit = modalLayer(s, "cikisPanel", canvas);
    m.cikisPanel = &quit;
    auto& quitPanel = look::panel(s, "cikisKutusu", &quit, {1000, 460});
    look::label(s, "cikisText", &quitPanel.gameObject(), "Çıkmak istiyor musun?", {900, 120}, 64,
                {0, 90});
    auto& yes = look::button(s, "cikisEvet", &quitPanel.gameObject(), "Evet", {340, 130},
                             {-200, -110}, look::kError, look::kErrorLip, 52);
    call(yes, &gameMenuController::cikisEvet);
    auto& no = look::button(s, "cikisHayir", &quitPanel.gameObject(), "Hayır", {340, 130},
                            {200, -110}, look::kSuccess, look::kSuccessLip, 52);
    call(no, &gameMenuController::cikisHayir);
    quit.hide();

    // ---- Transition overlay: fades in over the old screen and out over the new one ----
    auto& overlay = look::stretch(s, "sahneGecis", &canvas);
    auto& ovImg = overlay.addComponent<engine::Image>();
    ovImg.shape = engine::Image::Shape::Gradient;
    ovImg.gradientFrom = look::kAccent;
    ovImg.gradientTo = Color::hex(0x7CC8FF);
    ovImg.panel.radius = 0;
    auto& anim = overlay.addComponent<engine::Animator>();
    // A state without a clip, in which the overlay can rest between transitions.
    anim.addState("bos");
    // The keys must stay in step with the controller, which swaps the screens after 0.6 s and then
    // waits 0.8 s. The overlay is opaque from 0.5 to 0.75 s, so the swap at 0.6 s is covered, and
    // the clip ends at 0.6 + 0.8 = 1.4 s. Shifting the opaque span or the swap alone would let the
    // change of screens show.
    anim.addState("sahneGecis",
                  engine::AnimationClip(1.4f).alpha({{0, 0}, {0.5f, 1}, {0.75f, 1}, {1.4f, 0}}));
    m.sahneGecis = &overlay;

    auto& music = s.createObject("temeAS");
    auto& src = music.addComponent<engine::AudioSource>();
    src.setRole(engine::AudioRole::Music);
    src.setClip(themeClip());
    src.setVolume(0.5f);
    m.temeAS = &src;

    // Has to come after the last button is created. Passing true takes in inactive objects as
    // well; without it the buttons of the hidden warning and quit panels would get no tap sound.
    for (auto* b : canvas.getComponentsInChildren<engine::Button>(true)) addTapSound(*b);
}

// Shown between the menu and an activity. The controller stores the target under "SceneName"
// before opening this scene; the builder does not look at it and only supplies the bar that
// loadingManager works with.
void buildLoading(Scene& s) {
    engine::Time::setTimeScale(1);
    look::camera(s);
    auto& canvas = s.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    look::sky(s, canvas, "background");
    look::hills(s, canvas);
    auto& p = look::panel(s, "loadingPanel", &canvas, {1000, 380});
    look::label(s, "loadingText", &p.gameObject(), "Yükleniyor...", {900, 120}, 64, {0, 70})
        .style.color = look::kAccent;
    auto& bar = look::bar(s, "progressBar", &p.gameObject(), {800, 64}, {0, -80});
    auto& lmObj = s.createObject("loadingManager");
    // The bar is set before the component is added, so awake() finds it.
    lmObj.setActive(false);
    auto& lm = lmObj.addComponent<loadingManager>();
    lm.progressBar = &bar;
    lmObj.setActive(true);
}

const char* kCredits =
    "<color=#8B5CF6>Resimler</color>: Fluent Emoji (Microsoft, MIT lisansı)\n"
    "<color=#8B5CF6>Yazı tipi</color>: Andika (SIL International, OFL-1.1)\n"
    "<color=#8B5CF6>Sesler</color>: festival, festvox-us-slt-hts sesi; espeak-ng (araç olarak)\n"
    "Lisans metinleri uygulamayla birlikte gelir (LICENSES).";

// Credits and version panels have the same size and position, so just one of them is meant to be
// seen at a time; SceneDemo holds both and the tab buttons call it to switch.
void buildAbout(Scene& s) {
    engine::Time::setTimeScale(1);
    look::camera(s);
    auto& canvas = s.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    look::sky(s, canvas, "background");
    look::hills(s, canvas);
    auto& demoObj = s.createObject("SceneDemo");
    auto& demo = demoObj.addComponent<SceneDemo>();
    auto& jumps = demoObj.addComponent<menu>();
    // The click callbacks keep handles instead of references. get() is checked on each press, so a
    // press after the component is gone does nothing.
    engine::Handle<SceneDemo> dh(&demo);
    engine::Handle<menu> jh(&jumps);

    auto& credits = look::panel(s, "menuCanvas", &canvas, {1300, 620}, {0, -20}).gameObject();
    look::label(s, "baslik", &credits, "Hakkında", {1200, 100}, 64, {0, 230}).style.color =
        look::kAccent;
    auto& ct = look::label(s, "krediler", &credits, kCredits, {1200, 380}, 38, {0, -40});
    ct.style.hAlign = engine::HAlign::Left;
    auto& version = look::panel(s, "EtkinlikCanvas", &canvas, {1300, 620}, {0, -20}).gameObject();
    look::label(s, "baslik", &version, "Sürüm", {1200, 100}, 64, {0, 200}).style.color =
        look::kAccent;
    // KELIME_VERSION must expand to text, since it is appended to a std::string.
    look::label(s, "surum", &version, std::string("kelime ") + KELIME_VERSION, {1200, 120}, 56,
                {0, 20});
    demo.menuCanvas = &credits;
    demo.EtkinlikCanvas = &version;

    auto& tabs = look::uiObject(s, "sekmeler", &canvas, {1300, 140});
    // The strip keeps 30 units from the bottom edge, so its centre lies at 30 + 70 = 100. Three
    // tabs of 420 with gaps of 20 fill its width of 1300.
    corner(tabs, {0.5f, 0}, {0, 30}, {1300, 140});
    look::button(s, "menu", &tabs, "Emeği Geçenler", {420, 120}, {-440, 0}).onClick.add([dh] {
        if (auto* d = dh.get()) d->menu();
    });
    look::button(s, "etkinlik", &tabs, "Sürüm", {420, 120}, {0, 0}, look::kAccent, look::kAccentLip)
        .onClick.add([dh] {
            if (auto* d = dh.get()) d->etkinlik();
        });
    look::button(s, "anaMenu", &tabs, "Ana Menü", {420, 120}, {440, 0}, look::kSuccess,
                 look::kSuccessLip)
        .onClick.add([jh] {
            if (auto* j = jh.get()) j->anaMenu();
        });

    auto& overlay = look::stretch(s, "sahneGecisAnim", &canvas);
    auto& ov = overlay.addComponent<engine::Image>();
    ov.color = Color(1, 1, 1, 0.85f);
    demo.sahneGecisAnim = &overlay;
    // SceneDemo has the overlay's handle by now, so the page can open uncovered and the overlay
    // can still be shown later.
    overlay.hide();
    canvas.addComponent<swipeMoveController>();
}

}  // namespace

// Call this before anything loads these scenes. "menu" is also the name registerPlaceholderMenu
// uses, so a program should register one of the two menus and not both.
void registerMenuScenes() {
    registerBulkDownloadStartScenePart();
    engine::SceneManager::registerScene("menu", buildMenu);
    engine::SceneManager::registerScene("loadingScene", buildLoading);
    engine::SceneManager::registerScene(kAboutScene, buildAbout);
}

}  // namespace game
