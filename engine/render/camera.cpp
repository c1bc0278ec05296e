#include "engine/render/camera.h"

#include "engine/core/scene.h"
#include "engine/platform/screen.h"

namespace engine {

Vec3 CameraView::worldToScreen(Vec3 world) const {
    float ppu = pixelsPerUnit();
    return {(world.x - position.x) * ppu + screenWidth * 0.5f,
            screenHeight * 0.5f - (world.y - position.y) * ppu, world.z - position.z};
}

Vec3 CameraView::screenToWorld(Vec2 screenPx, float depth) const {
    float ppu = pixelsPerUnit();
    return {(screenPx.x - screenWidth * 0.5f) / ppu + position.x,
            (screenHeight * 0.5f - screenPx.y) / ppu + position.y, position.z + depth};
}

CameraView Camera::view() const {
    CameraView v;
    v.position = transform().position();
    v.orthographicSize = orthographicSize > 0 ? orthographicSize : 5;
    v.backgroundColor = backgroundColor;
    v.screenWidth = Screen::width();
    v.screenHeight = Screen::height() > 0 ? Screen::height() : 1;
    return v;
}

namespace {

Camera* findMain(const Scene& scene) {
    Camera* first = nullptr;
    Camera* named = nullptr;
    scene.forEach([&](GameObject& g) {
        if (named) return;
        Camera* c = g.getComponent<Camera>();
        if (!c || !c->enabled()) return;
        if (g.name == "Main Camera") named = c;
        if (!first) first = c;
    });
    return named ? named : first;
}

}  // namespace

Camera& Camera::main(Scene& scene) {
    if (Camera* c = findMain(scene)) return *c;
    GameObject& g = scene.createObject("Main Camera");
    g.tag = "MainCamera";
    g.transform().localPosition = {0, 0, -10};
    return g.addComponent<Camera>();
}

CameraView Camera::mainView(const Scene& scene) {
    if (Camera* c = findMain(scene)) return c->view();
    CameraView v;
    v.screenWidth = Screen::width();
    v.screenHeight = Screen::height() > 0 ? Screen::height() : 1;
    return v;
}

}  // namespace engine
