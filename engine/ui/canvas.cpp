#include "engine/ui/canvas.h"

#include "engine/core/scene.h"
#include "engine/render/render_context.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Canvas::draw(RenderContext& ctx) {
    ctx.drawSubtree(gameObject(), this);
}

void Canvas::awake() {
    // Fitted at once, so a builder that adds children next anchors them to the real size.
    if (rectTransform()) fitToView(Camera::mainView(scene()));
}

void Canvas::onEnable() {
    scene().service<EventSystem>().addCanvas(this);
}

void Canvas::onDisable() {
    if (auto* es = scene().findService<EventSystem>()) es->removeCanvas(this);
}

void Canvas::fitToView(const CameraView& view) {
    if (!followCamera || gameObject().parent()) return;
    RectTransform& rt = RectTransform::of(gameObject());
    float aspect =
        view.screenHeight > 0 ? float(view.screenWidth) / float(view.screenHeight) : 16.0f / 9;
    // A view widened for a narrow screen is taller, and so is the canvas: its reference units
    // keep their size and corner anchors reach the real corners.
    const float height = kReferenceHeight * (view.heightScale > 0 ? view.heightScale : 1);
    float scale = 2 * view.orthographicSize / height;
    Transform& t = transform();
    t.localPosition.x = view.position.x;
    t.localPosition.y = view.position.y;
    t.localScale = {scale, scale, 1};
    t.localRotationZ = 0;
    rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
    rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = {height * aspect, height};
}

RectTransform* Canvas::rectTransform() const {
    return RectTransform::find(gameObject());
}

float Canvas::unitScale() const {
    return transform().lossyScale().y;
}

Canvas* Canvas::of(const GameObject& obj) {
    return obj.getComponentInParent<Canvas>();
}

Canvas& createCanvas(Scene& scene, std::string name, int sortingOrder) {
    GameObject& obj = scene.createObject(std::move(name));
    obj.addComponent<RectTransform>();
    Canvas& c = obj.addComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    return c;
}

}  // namespace engine
