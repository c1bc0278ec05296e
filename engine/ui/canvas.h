#pragma once
// The root of a block of UI. A root canvas maps a 1920x1080 reference resolution onto the main
// camera's view so that the whole 1920x1080 always fits: its object sits at the camera centre,
// its RectTransform is (H * aspect) x H reference units, with H = 1080 on 16:9 and wider screens
// and 1920 / aspect on narrower ones (1440 at 4:3, where the camera's view grows taller), and its
// localScale is (2 * orthographicSize) / H world units per reference unit: 10/1080 with the usual
// size 5 on every screen shape. UI elements therefore live in the same world space as sprites,
// and corner anchors reach the real corners. The canvas is drawn as one block at its own
// sortingLayer / sortingOrder, its elements in tree order (later children on top).
#include <string>

#include "engine/render/camera.h"
#include "engine/render/renderable.h"

namespace engine {

class RectTransform;

class Canvas : public Renderable {
  public:
    /// Reference height mapped onto the view height (the width follows the screen aspect).
    static constexpr float kReferenceHeight = 1080;
    static constexpr float kReferenceWidth = 1920;

    /// Root canvases follow the main camera (position, view size, aspect) on every layout pass.
    /// Off: the canvas object is placed by code like any other (a canvas inside the world).
    bool followCamera = true;

    const char* typeName() const override { return "Canvas"; }
    bool isCanvasRoot() const override { return true; }
    void draw(RenderContext& ctx) override;
    void awake() override;
    void onEnable() override;
    void onDisable() override;

    /// Places and sizes a root canvas for `view` (the layout pass calls it every frame). Nested
    /// canvases and canvases with followCamera off are left alone.
    void fitToView(const CameraView& view);
    /// The canvas's RectTransform (added by the first layout pass if missing).
    RectTransform* rectTransform() const;
    /// World units per reference unit.
    float unitScale() const;

    /// The nearest canvas at or above `obj`, or null.
    static Canvas* of(const GameObject& obj);
};

/// Creates a root object `name` with a RectTransform and a Canvas fitted to the main camera.
Canvas& createCanvas(Scene& scene, std::string name, int sortingOrder = 0);

}  // namespace engine
