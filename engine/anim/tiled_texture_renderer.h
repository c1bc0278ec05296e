#pragma once
// A repeating texture across a rectangle, scrolled by a texture offset: endless backgrounds.
// UV space has its origin at the rect's bottom-left, 1 unit = one texture width / height; a
// point of the rect at fraction (fx, fy) shows the texture at (fx * tiling.x + offset.x,
// fy * tiling.y + offset.y), wrapped. So a growing offset.x moves the picture toward -x.
// Game thread only.
#include <memory>

#include "engine/render/render_context.h"
#include "engine/render/render_types.h"
#include "engine/render/renderable.h"

namespace engine {

class Texture;

class TiledTextureRenderer : public Renderable {
  public:
    /// The repeating picture (nothing is drawn while null).
    std::shared_ptr<Texture> texture;
    /// The covered rectangle in local units (default: unit square centred on the pivot).
    Rect rect{-0.5f, -0.5f, 1, 1};
    /// Texture repeats across the rect in x and y.
    Vec2 tiling{1, 1};
    /// Scroll in texture units (1 = one whole texture).
    Vec2 textureOffset;
    /// Multiplies the texture's pixels.
    Color color = Color::white();

    const char* typeName() const override { return "TiledTextureRenderer"; }
    void draw(RenderContext& ctx) override;

  private:
    Mesh mesh_;
};

}  // namespace engine
