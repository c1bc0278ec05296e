/*
 * Turns a camera's position and size into a CameraView, a plain snapshot that maps between world
 * units and pixels. view() and mainView() both go through viewAtScreen(), which reads the Screen
 * size. main() and mainView() share findMain(), so they agree on which camera counts.
 */
#include "engine/render/camera.h"

#include "engine/core/scene.h"
#include "engine/platform/screen.h"

namespace engine {

// At 1280x720 and size 5 there are 72 pixels per unit, so (1, 1) seen from (0, 0) lands on (712,
// 288).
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

namespace {

CameraView viewAtScreen(Vec3 position, float size, float referenceAspect, Color background) {
    CameraView v;
    v.position = position;
    v.backgroundColor = background;
    v.screenWidth = Screen::width();
    v.screenHeight = Screen::height() > 0 ? Screen::height() : 1;
    const float aspect = float(v.screenWidth) / float(v.screenHeight);
    // At 1024x768 the aspect 1.333 is below 1.778, so the scale is 1.333: size 5 becomes 6.667 and
    // the width stays 17.78 units.
    v.heightScale = referenceAspect > 0 && aspect < referenceAspect ? referenceAspect / aspect : 1;
    v.orthographicSize = (size > 0 ? size : 5) * v.heightScale;
    return v;
}

}  // namespace

CameraView Camera::view() const {
    return viewAtScreen(transform().position(), orthographicSize, referenceAspect, backgroundColor);
}

namespace {

Camera* findMain(const Scene& scene) {
    Camera* first = nullptr;
    Camera* named = nullptr;
    scene.forEach([&](GameObject& g) {
        if (named) return;
        Camera* c = g.getComponent<Camera>();
        // A disabled camera does not count, even on the object named "Main Camera".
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
    // The view a default camera would have.
    const Camera defaults;
    return viewAtScreen({0, 0, -10}, defaults.orthographicSize, defaults.referenceAspect,
                        defaults.backgroundColor);
}

}  // namespace engine
