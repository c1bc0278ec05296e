/*
 * Builds the start scene in code and registers it by name, so that opening or reopening it runs
 * the builder afresh. Small helpers make the labels, panels and buttons; the builder places them
 * and hands the catalogue object, both panels and the message to the InternetConnection component,
 * which runs start-up from there. Button taps go back to that component through a handle. Parts
 * added by other subsystems are kept in a list and run at the end of each build.
 */
#include "game/catalogue/scenes.h"

#include <vector>

#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/catalogue/game_config.h"
#include "game/catalogue/internet_connection.h"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::Vec2;

const Color kInk = Color::hex(0x2B2D42);
const Color kPanelFill = Color::hex(0xFFF8E7);

// A function-local static is built on first use, so a part can be added at any point, even during
// static initialisation in another source file. The list is never cleared, so a retry builds the
// scene with the same parts.
std::vector<StartScenePart>& parts() {
    static std::vector<StartScenePart> list;
    return list;
}

// Cycles the dots after the waiting text so the pupil sees that something is happening.
class waitingDots : public engine::Behaviour {
  public:
    engine::Handle<engine::Text> label;
    std::string base;
    const char* typeName() const override { return "waitingDots"; }
    void start() override { startCoroutine(cycle()); }

  private:
    engine::Task cycle() {
        // n runs 0, 1, 2, 3 and back to 0, one step every 0.4 s, so a full cycle takes 1.6 s. The
        // text is rebuilt from base each time, so dots never pile up. The label is looked up
        // through its handle on every step because the loop has no end of its own and may outlast
        // the text.
        for (int n = 0;; n = (n + 1) % 4) {
            if (auto* t = label.get()) t->setText(base + std::string(size_t(n), '.'));
            co_await engine::waitRealtime(0.4);
        }
    }
};

// The minimum size is 60 % of the requested one, for example 30 for the 50-point warning message.
// Labels take no raycasts, so a caption lying over a button does not catch the tap meant for it.
engine::Text& label(Scene& s, const std::string& name, GameObject* parent, Vec2 size,
                    const std::string& text, float fontSize, Color color = kInk) {
    auto& o = engine::createUiObject(s, name, parent, size);
    auto& t = o.addComponent<engine::Text>();
    t.style.size = fontSize;
    t.style.color = color;
    t.minSize = fontSize * 0.6f;
    t.raycastTarget = false;
    t.setText(text);
    return t;
}

engine::Image& panel(Scene& s, const std::string& name, GameObject* parent, Vec2 size) {
    auto& o = engine::createUiObject(s, name, parent, size);
    auto& img = o.addComponent<engine::Image>();
    engine::PanelStyle st;
    st.fill = kPanelFill;
    st.radius = 40;
    st.outlineWidth = 5;
    st.outline = kInk;
    st.shadow = Color(0, 0, 0, 0.22f);
    st.shadowOffset = {0, -12};
    st.shadowBlur = 24;
    img.setPanel(st);
    return img;
}

// The caption is a child named after the button plus "Label", so looking up the button's own name
// still finds the button. Its box is 40 narrower and 20 lower than the face: 340 by 110 for a 380
// by 130 button.
engine::Button& button(Scene& s, const std::string& name, GameObject* parent, Vec2 pos, Vec2 size,
                       const std::string& caption, Color face, Color lip,
                       std::function<void()> onTap) {
    auto& o = engine::createUiObject(s, name, parent, size);
    o.transform().localPosition = {pos.x, pos.y, 0};
    auto& img = o.addComponent<engine::Image>();
    engine::PanelStyle st;
    st.fill = face;
    st.radius = 30;
    st.lipHeight = 10;
    st.lip = lip;
    st.shadow = Color(0, 0, 0, 0.18f);
    img.setPanel(st);
    auto& b = o.addComponent<engine::Button>();
    b.onClick.add(std::move(onTap));
    label(s, name + "Label", &o, {size.x - 40, size.y - 20}, caption, 44, Color::white());
    return b;
}

void buildBackground(Scene& s, GameObject& canvas) {
    auto& bg = engine::createUiObject(s, "background", &canvas);
    // Anchors from 0 to 1 with zero offsets stretch the background over the whole canvas, whatever
    // its size.
    engine::RectTransform::of(bg).setOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& sky = bg.addComponent<engine::Image>();
    sky.shape = engine::Image::Shape::Gradient;
    sky.gradientFrom = Color::hex(0x7CC8FF);
    sky.gradientTo = Color::hex(0xE3F5FF);
    sky.panel.radius = 0;
    sky.raycastTarget = false;
    // Listed back to front: hillFront is created second and so lies over hillBack.
    struct Hill {
        const char* name;
        float x, y, w, h;
        uint32_t fill;
    } hills[] = {{"hillBack", 520, -560, 1900, 560, 0x7ED957},
                 {"hillFront", -600, -600, 2000, 560, 0x5CC24A}};
    for (const auto& h : hills) {
        auto& o = engine::createUiObject(s, h.name, &bg, {h.w, h.h});
        o.transform().localPosition = {h.x, h.y, 0};
        auto& img = o.addComponent<engine::Image>();
        img.shape = engine::Image::Shape::Ellipse;
        img.panel.fill = Color::hex(h.fill);
        img.raycastTarget = false;
    }
}

void buildStartScene(Scene& s) {
    // Puts time back to normal speed, since this scene can be opened again after another one has
    // changed the scale.
    engine::Time::setTimeScale(1);
    // Copied from the settings on every build, before the catalogue object exists, so settings
    // must be filled in before the scene opens.
    firebaseController::baseUrl = gameConfig().serverBaseUrl;

    auto& cam = s.createObject("Main Camera");
    cam.transform().localPosition = {0, 0, -10};
    cam.addComponent<engine::Camera>();

    auto& fbObj = s.createObject("firebase");
    auto& fb = fbObj.addComponent<firebaseController>();
    fb.projectId = gameConfig().projectId;

    auto& canvasObj = s.createObject("Canvas");
    canvasObj.tag = "Canvas";
    canvasObj.addComponent<engine::Canvas>();
    buildBackground(s, canvasObj);

    // The waiting panel.
    auto& waiting = panel(s, "indirmePanel", &canvasObj, {980, 440}).gameObject();
    label(s, "title", &waiting, {880, 130}, "Kelime", 104, Color::hex(0x8B5CF6))
        .gameObject()
        .transform()
        .localPosition = {0, 100, 0};
    auto& waitingText = label(s, "indirmeText", &waiting, {880, 90}, "İçerik hazırlanıyor", 52);
    waitingText.style.hAlign = engine::HAlign::Center;
    waitingText.gameObject().transform().localPosition = {0, -70, 0};
    auto& dots = waiting.addComponent<waitingDots>();
    // The dots component and the label start from the same text; the first step, with n = 0,
    // therefore changes nothing visible.
    dots.label = &waitingText;
    dots.base = "İçerik hazırlanıyor";

    // The warning panel with its message and buttons.
    auto& warning = panel(s, "uyariPanel", &canvasObj, {1340, 700}).gameObject();
    auto& heading =
        label(s, "uyariBaslik", &warning, {1200, 90}, "Uyarı", 68, Color::hex(0xFF5A5F));
    heading.gameObject().transform().localPosition = {0, 260, 0};
    auto& message = label(s, "uyariText", &warning, {1180, 330}, "", 50);
    message.gameObject().transform().localPosition = {0, 30, 0};

    auto& controllerObj = s.createObject("InternetConnection");
    auto& ic = controllerObj.addComponent<InternetConnection>();
    ic.firebase = &fb;
    ic.indirmePanel = &waiting;
    ic.uyariPanel = &warning;
    ic.uyariText = &message;
    // The button callbacks hold a handle and not a reference, so a tap that comes after the
    // component is gone does nothing. call() binds one member function to that handle and returns
    // the closure for the button.
    engine::Handle<InternetConnection> icHandle(&ic);
    auto call = [icHandle](void (InternetConnection::*op)()) {
        return [icHandle, op] {
            if (auto* c = icHandle.get()) (c->*op)();
        };
    };
    // The three object names must match the ones InternetConnection::showWarning() looks up. The x
    // positions are those of a full row; showWarning() overwrites x when a button is left out,
    // while y stays as set here.
    button(s, "retryGame", &warning, {-420, -230}, {380, 130}, "Tekrar Dene", Color::hex(0xFF8A3D),
           Color::hex(0xC85A17), call(&InternetConnection::retryGame));
    button(s, "offlineDevam", &warning, {0, -230}, {380, 130}, "Kayıtlıyla Devam",
           Color::hex(0x3CCB6B), Color::hex(0x1E9E4A), call(&InternetConnection::offlineDevam));
    button(s, "quidGame", &warning, {420, -230}, {380, 130}, "Çıkış", Color::hex(0x8B5CF6),
           Color::hex(0x6A3FD0), call(&InternetConnection::quidGame));
    // Hidden only after its children are in place; InternetConnection shows it when there is
    // something to report.
    warning.hide();

    // Last, because a part may rely on the canvas and the catalogue object being complete.
    for (const auto& part : parts()) part(s, canvasObj, fb);
}

}  // namespace

void registerCatalogueScenes() {
    engine::SceneManager::registerScene(kStartScene, buildStartScene);
}

void addStartScenePart(StartScenePart part) {
    // There is no check for duplicates: a part added twice runs twice in each build.
    parts().push_back(std::move(part));
}

}  // namespace game
