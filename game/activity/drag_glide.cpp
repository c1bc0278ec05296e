/*
 * Moves a piece with the pointer and then back to its home over time. A permitted drag sets
 * dragging_, which the move and release handlers require, and stops a running glide. The release
 * hook may call glideHome(), which records the start in bi; update() then places the piece between
 * bi and ba each frame.
 */
#include "game/activity/drag_glide.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"

namespace game {

void DragGlide::startLerping() {
    timeStartedLerping = static_cast<float>(engine::Time::time());
    shouldLerp = true;
}

engine::Vec2 DragGlide::Lerp(engine::Vec2 start, engine::Vec2 end, float timeStartedLerping,
                             float lerpTime) {
    const float done = static_cast<float>(engine::Time::time()) - timeStartedLerping;
    // With lerpTime 0.5, 0.2 s gives k = 0.4; a zero lerpTime goes straight to the end without
    // dividing.
    const float k = lerpTime > 0 ? std::clamp(done / lerpTime, 0.0f, 1.0f) : 1.0f;
    return {start.x + (end.x - start.x) * k, start.y + (end.y - start.y) * k};
}

void DragGlide::glideHome(engine::GameObject* home) {
    if (home) gameObject().setParent(home, true);
    // Read after the parent change, because bi must be in the space of the new parent, as ba is.
    const engine::Vec3 p = transform().localPosition;
    bi = {p.x, p.y};
    startLerping();
}

void DragGlide::onBeginDrag(const engine::PointerEvent&) {
    if (!canDrag()) return;
    dragging_ = true;
    onLift();
    if (front) gameObject().setParent(front.get(), true);
    shouldLerp = false;
}

void DragGlide::onDrag(const engine::PointerEvent& e) {
    if (!dragging_) return;
    const engine::Vec3 p = engine::Camera::main(scene()).screenToWorld(e.screenPosition, 0);
    transform().setPosition({p.x, p.y, p.z + 10});
}

void DragGlide::onEndDrag(const engine::PointerEvent&) {
    if (!dragging_) return;
    dragging_ = false;
    onRelease();
}

void DragGlide::update() {
    if (!shouldLerp) return;
    const engine::Vec2 p = Lerp(bi, ba, timeStartedLerping, lerpTime);
    transform().localPosition = {p.x, p.y, 0};
}

}  // namespace game
