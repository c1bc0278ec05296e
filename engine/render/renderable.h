#pragma once
// Everything that draws derives from Renderable. renderScene() collects the active, enabled
// renderables of a scene and draws them back to front.
//
// World renderables are sorted by (sortingLayer, sortingOrder) and then by tree order.
// A canvas is drawn as one block: a renderable whose isCanvasRoot() is true takes the
// (sortingLayer, sortingOrder) slot of the whole subtree under its object. renderScene() does not
// collect any renderable below a canvas root (nor the root object's other renderables); the
// root's draw() draws them itself, usually with RenderContext::drawSubtree(), in tree order so
// later children are on top. This keeps the drawing layer free of any UI type.
#include "engine/core/component.h"

namespace engine {

class RenderContext;

/// A component that draws. Game thread only.
class Renderable : public Component {
  public:
    /// Coarse draw order: higher layers are drawn later (on top).
    int sortingLayer = 0;
    /// Order within a layer: higher is drawn later (on top). Ties keep tree order.
    int sortingOrder = 0;

    const char* typeName() const override { return "Renderable"; }

    /// Draws this component for the current frame. Called only while isActiveAndEnabled().
    virtual void draw(RenderContext& ctx) = 0;

    /// True for the root of a canvas block: it draws its object's subtree itself (see above).
    virtual bool isCanvasRoot() const { return false; }
};

}  // namespace engine
