/*
 * Builds the UI pieces of a scene from engine components, coloured from the shared palette.
 * uiObject makes an object of fixed size and stretch one that follows its parent; panel, label,
 * button and bar put their components on an object from uiObject and return the one a caller goes
 * on to adjust. The builders keep nothing themselves: the scene's objects hold the result, and a
 * returned reference is good only while its object lives.
 */
#include "game/kit/widgets.h"

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace game::look {

using engine::Vec2;

engine::GameObject& uiObject(engine::Scene& scene, const std::string& name,
                             engine::GameObject* parent, Vec2 size, Vec2 pos) {
    auto& go = engine::createUiObject(scene, name, parent, size);
    go.transform().localPosition = {pos.x, pos.y, 0};
    return go;
}

engine::GameObject& camera(engine::Scene& scene) {
    auto& cam = scene.createObject("Main Camera");
    cam.transform().localPosition = {0, 0, -10};
    cam.addComponent<engine::Camera>();
    return cam;
}

engine::GameObject& stretch(engine::Scene& scene, const std::string& name,
                            engine::GameObject* parent) {
    auto& go = engine::createUiObject(scene, name, parent);
    // The corners are pinned to the parent's corners with no offset, so the object follows the
    // parent's size.
    engine::RectTransform::of(go).setOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
    return go;
}

void hills(engine::Scene& scene, engine::GameObject& canvas) {
    // The ellipses are centred low, so only their tops rise into view: hillBack peaks at -560 +
    // 280 = -280 and hillFront at -610 + 280 = -330, which leaves the back hill 50 units higher.
    struct Hill {
        const char* name;
        float x, y, w, h;
        engine::Color fill;
    } list[] = {{"hillBack", 560, -560, 1900, 560, kGrass},
                {"hillFront", -620, -610, 2000, 560, kGrassDark}};
    for (const auto& h : list) {
        auto& o = uiObject(scene, h.name, &canvas, {h.w, h.h}, {h.x, h.y});
        auto& img = o.addComponent<engine::Image>();
        img.shape = engine::Image::Shape::Ellipse;
        img.panel.fill = h.fill;
        // Scenery must not take presses meant for the buttons.
        img.raycastTarget = false;
    }
}

engine::Image& sky(engine::Scene& scene, engine::GameObject& canvas, const std::string& name) {
    auto& go = engine::createUiObject(scene, name, &canvas);
    engine::RectTransform::of(go).setOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& img = go.addComponent<engine::Image>();
    img.shape = engine::Image::Shape::Gradient;
    img.gradientFrom = kSkyTop;
    img.gradientTo = kSkyBottom;
    img.panel.radius = 0;
    img.raycastTarget = false;
    return img;
}

engine::Image& panel(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                     Vec2 size, Vec2 pos) {
    auto& go = uiObject(scene, name, parent, size, pos);
    auto& img = go.addComponent<engine::Image>();
    engine::PanelStyle s;
    s.fill = kPanel;
    s.radius = 36;
    s.outlineWidth = 5;
    s.outline = kInk;
    s.shadow = engine::Color(0, 0, 0, 0.22f);
    s.shadowOffset = {0, -10};
    s.shadowBlur = 24;
    img.setPanel(s);
    return img;
}

engine::Text& label(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                    const std::string& text, Vec2 size, float fontSize, Vec2 pos) {
    auto& go = uiObject(scene, name, parent, size, pos);
    auto& t = go.addComponent<engine::Text>();
    t.style.size = fontSize;
    t.style.color = kInk;
    // A lower limit of 60%: a 40-unit label gets a minSize of 24.
    t.minSize = fontSize * 0.6f;
    // A press on the words has to reach the button underneath.
    t.raycastTarget = false;
    t.setText(text);
    return t;
}

engine::Button& button(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                       const std::string& text, Vec2 size, Vec2 pos, engine::Color fill,
                       engine::Color lip, float fontSize) {
    auto& go = uiObject(scene, name, parent, size, pos);
    auto& img = go.addComponent<engine::Image>();
    engine::PanelStyle s;
    s.fill = fill;
    s.radius = 28;
    s.outlineWidth = 4;
    s.outline = kInk;
    s.lipHeight = 8;
    s.lip = lip;
    img.setPanel(s);
    auto& b = go.addComponent<engine::Button>();
    // Raised by 4, half the 8-unit lip, so the text is centred on the face above the lip. A 300 x
    // 100 button gets a label of 276 x 84.
    auto& l = label(scene, "label", &go, text, {size.x - 24, size.y - 16}, fontSize, {0, 4});
    l.style.color = engine::Color::white();
    return b;
}

engine::Slider& bar(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                    Vec2 size, Vec2 pos, engine::Image** fillOut) {
    auto& go = uiObject(scene, name, parent, size, pos);
    auto& track = go.addComponent<engine::Image>();
    engine::PanelStyle s;
    s.fill = kTrack;
    s.radius = size.y / 2;
    s.outlineWidth = 4;
    s.outline = kInk;
    track.setPanel(s);
    auto& area = engine::createUiObject(scene, "fillArea", &go);
    engine::RectTransform::of(area).setOffsets({0, 0}, {1, 1}, {6, 6}, {-6, -6});
    auto& fillGo = engine::createUiObject(scene, "fill", &area);
    auto& fill = fillGo.addComponent<engine::Image>();
    engine::PanelStyle f;
    // White face: the image colour (a gradient's pick, or the success green) is the fill colour.
    f.fill = engine::Color::white();
    // At a height of 40 the track's radius is 20, and the 6-unit inset leaves a fill 28 high with
    // radius 14, so both have round ends. The height has to exceed 12 for any fill to remain.
    f.radius = (size.y - 12) / 2;
    fill.setPanel(f);
    fill.color = kSuccess;
    fill.raycastTarget = false;
    auto& slider = go.addComponent<engine::Slider>();
    slider.setFillImage(&fill);
    // The fill belongs to its object in the scene; the caller only borrows the pointer.
    if (fillOut) *fillOut = &fill;
    return slider;
}

engine::PanelStyle panelStyle(float radius) {
    engine::PanelStyle s;
    s.fill = kPanel;
    s.radius = radius;
    s.outlineWidth = 5;
    s.outline = kInk;
    // Lighter and tighter than the shadow in panel. The two hold separate numbers, so a change of
    // look has to be made in both.
    s.shadow = engine::Color(0, 0, 0, 0.18f);
    s.shadowOffset = {0, -10};
    s.shadowBlur = 18;
    return s;
}

engine::PanelStyle buttonStyle(engine::Color face, engine::Color lip, float radius) {
    engine::PanelStyle s;
    s.fill = face;
    s.radius = radius;
    s.lipHeight = 8;
    s.lip = lip;
    // No outline here, unlike button: the lip and the shadow alone set the face off.
    s.outlineWidth = 0;
    s.shadow = engine::Color(0, 0, 0, 0.15f);
    s.shadowOffset = {0, -6};
    s.shadowBlur = 10;
    return s;
}

}  // namespace game::look
