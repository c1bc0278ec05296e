#pragma once
// Small behaviours that make a scene feel alive without reading any game state: a background
// fitted to the camera view, a texture that scrolls, props that spin, and presses on a world
// object relayed to actions the scene sets. Each costs a few transform updates per frame.
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class TiledTextureRenderer;
class Texture;
}  // namespace engine

namespace game::decor {

/// Fits its object to the camera view when the scene starts: a unit-sized background then
/// covers the whole screen at any aspect ratio.
class BacgroundController : public engine::Component {
  public:
    const char* typeName() const override { return "BacgroundController"; }
    void start() override;
    /// The local scale that makes a unit square cover a view of half-height `halfHeight` on a
    /// `width` x `height` pixel screen.
    static engine::Vec3 fittedScale(float halfHeight, int width, int height);
};

/// Scrolls the repeating texture of its object's renderer horizontally, `speed` textures per
/// second (positive moves the picture toward -x).
class BackgroundSlider : public engine::Component {
  public:
    float speed = 0;
    /// The object's own repeating renderer, taken when the scene starts (null: nothing scrolls).
    engine::TiledTextureRenderer* material = nullptr;
    /// Starts at the renderer's offset, then follows it.
    engine::Vec2 offset;

    const char* typeName() const override { return "BackgroundSlider"; }
    void start() override;
    void update() override;
};

/// Spins its object in the screen plane, `speed` degrees per second.
class RotateAnim : public engine::Component {
  public:
    float speed = 1;
    const char* typeName() const override { return "RotateAnim"; }
    void update() override;
};

/// Spins its object about its vertical axis at 2500 degrees per second: a propeller's blur.
class rotate : public engine::Component {
  public:
    static constexpr float kDegreesPerSecond = 2500;
    float z = 0.5f;  // kept for scenes that set it; the turn does not read it
    const char* typeName() const override { return "rotate"; }
    void update() override;
};

/// Relays a press on its object ("Down") and the press's end ("Up") to scene-set actions.
class ClickHandler : public engine::Component {
  public:
    std::function<void()> downEvent;
    std::function<void()> upEvent;
    const char* typeName() const override { return "ClickHandler"; }
    bool wantsPointer() const override { return true; }
    void onPointerDown(const engine::PointerEvent&) override;
    void onPointerUp(const engine::PointerEvent&) override;
};

/// A band of soft clouds on a clear ground to scroll: the puffs wrap at the left and right
/// edges, so it repeats without a seam. Game thread.
std::shared_ptr<engine::Texture> cloudBandTexture(engine::Color cloud = {1, 1, 1, 0.9f});

}  // namespace game::decor
