#pragma once
// The orthographic camera. World units are y up; screen pixels have their origin top-left, y
// down, and the view is 2 * orthographicSize world units tall across Screen::height() pixels.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Scene;

/// A camera's mapping for one output size: plain values, usable without a scene object.
struct CameraView {
    Vec3 position{0, 0, -10};
    /// Half the view height in world units, after widening for a narrow screen.
    float orthographicSize = 5;
    /// How much taller than the camera's own size the view was made (1 at 16:9 and wider).
    float heightScale = 1;
    Color backgroundColor = Color::hex(0x7CC8FF);
    int screenWidth = 1280;
    int screenHeight = 720;

    /// Screen pixels per world unit.
    float pixelsPerUnit() const { return screenHeight / (2.0f * orthographicSize); }
    /// Visible world size (units).
    Vec2 worldSize() const {
        return {2.0f * orthographicSize * screenWidth / float(screenHeight),
                2.0f * orthographicSize};
    }
    /// World point to screen pixels; z is the depth in front of the camera (world z - camera z).
    Vec3 worldToScreen(Vec3 world) const;
    /// Screen pixels to a world point `depth` units in front of the camera.
    Vec3 screenToWorld(Vec2 screenPx, float depth = 10) const;
};

class Camera : public Component {
  public:
    /// Half the view height in world units (at the reference aspect or wider).
    float orthographicSize = 5;
    /// The narrowest aspect whose whole width stays in view: on a narrower screen (4:3, 16:10)
    /// the view grows taller instead of losing its sides, so a scene made for 16:9 is never cut
    /// off. 0: the height is fixed whatever the aspect.
    float referenceAspect = 16.0f / 9.0f;
    /// What the frame is cleared with.
    Color backgroundColor = Color::hex(0x7CC8FF);

    const char* typeName() const override { return "Camera"; }

    /// This camera's mapping at the current Screen size.
    CameraView view() const;
    Vec3 worldToScreen(Vec3 world) const { return view().worldToScreen(world); }
    Vec3 screenToWorld(Vec2 screenPx, float depth = 10) const {
        return view().screenToWorld(screenPx, depth);
    }

    /// The camera on the active object named "Main Camera", else the first active camera in
    /// tree order; when the scene has none, one is created on a new "Main Camera" object at
    /// (0, 0, -10).
    static Camera& main(Scene& scene);
    /// As main(), but never creates: the default view when there is no camera.
    static CameraView mainView(const Scene& scene);
};

}  // namespace engine
