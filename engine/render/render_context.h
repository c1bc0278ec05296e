#pragma once
// What a Renderable gets in draw(): the renderer, the camera, and helpers that draw textures,
// triangles and text placed by a local-to-world map (Transform::localToWorld()).
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_types.h"
#include "engine/render/text.h"

namespace engine {

class Renderer;
class Renderable;
class Texture;

/// A vertex in screen pixels with a colour and texture coordinates (0..1).
struct MeshVertex {
    Vec2 position;
    Color color;
    Vec2 uv;
};

/// Triangles to draw in one call. Reuse one across frames to avoid allocations.
struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<int> indices;
    void clear() {
        vertices.clear();
        indices.clear();
    }
    /// Adds a vertex and returns its index.
    int add(Vec2 screenPx, Color color, Vec2 uv = {}) {
        vertices.push_back({screenPx, color, uv});
        return int(vertices.size()) - 1;
    }
    void triangle(int a, int b, int c) {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    /// Two triangles a-b-c, a-c-d.
    void quad(int a, int b, int c, int d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
};

class RenderContext {
  public:
    RenderContext(Renderer& renderer, const CameraView& camera);

    Renderer& renderer() const { return renderer_; }
    const CameraView& camera() const { return camera_; }
    /// World units to screen pixels.
    const Affine2& worldToScreen() const { return worldToScreen_; }
    /// A local-to-world map composed with worldToScreen (local units to screen pixels).
    Affine2 toScreen(const Affine2& localToWorld) const { return worldToScreen_ * localToWorld; }
    /// Screen pixels per local unit under `localToWorld` (the mean of its two axes).
    float pixelScale(const Affine2& localToWorld) const;
    /// Screen pixels per local unit along the local y axis: the size text is rasterised at. A
    /// squash along x (a card turning over) squashes the drawn line instead of asking for
    /// glyphs of another size every frame.
    float textScale(const Affine2& localToWorld) const;

    /// Multiplies the alpha of everything drawn (a fading group sets it around its children).
    float alpha = 1;

    /// Draws `src` (texture pixels, origin top-left; null: the whole texture) of `texture` onto
    /// `localRect` placed by `localToWorld`, tinted by `tint`. The flips mirror the picture in
    /// its rectangle.
    void drawTexture(const Texture& texture, const IntRect* src, const Affine2& localToWorld,
                     Rect localRect, Color tint = Color::white(), bool flipX = false,
                     bool flipY = false, BlendMode blend = BlendMode::Alpha);
    /// Draws `texture` whole onto `screenRect` (screen pixels: x, y the top-left corner, y down),
    /// optionally mirrored.
    void drawTextureScreen(const Texture& texture, Rect screenRect, Color tint = Color::white(),
                           bool flipH = false, bool flipV = false,
                           BlendMode blend = BlendMode::Alpha);
    /// Draws the `src` pixels of `texture` onto the whole-pixel screen rectangle `dst`, tinted
    /// (colour and alpha by texture modulation; the context's alpha applies too), mirrored
    /// left to right (`flipH`) or top to bottom (`flipV`) on request.
    void drawTextureRegion(const Texture& texture, const IntRect& src, const IntRect& dst,
                           Color tint, bool flipH = false, bool flipV = false);
    /// Fills the whole-pixel screen rectangle `dst` with `color` (blended unless opaque).
    void fillScreenRect(const IntRect& dst, Color color);
    /// Draws triangles whose vertices are already in screen pixels (textured if `texture`).
    void drawMesh(const Mesh& mesh, const Texture* texture = nullptr,
                  BlendMode blend = BlendMode::Alpha);
    /// Draws a layout made by layoutText, placed by `localToWorld` (the layout's local space).
    /// `tint` multiplies every run's colour.
    void drawText(const TextLayout& layout, const Affine2& localToWorld,
                  Color tint = Color::white());
    /// Lays out and draws `text` in `localRect` at the pixel scale of `localToWorld`.
    /// Returns the layout used.
    TextLayout drawText(std::string_view text, const TextStyle& style, Rect localRect,
                        const Affine2& localToWorld);

    /// Draws every active, enabled renderable of `root`'s subtree in tree order (a nested
    /// canvas root draws its own block in its place), skipping `skip` (the caller).
    void drawSubtree(GameObject& root, const Renderable* skip);

    /// Limits drawing to the screen bounding box of `localRect` (intersected with the current
    /// clip) until the matching popClip.
    void pushClip(Rect localRect, const Affine2& localToWorld);
    void popClip();

    /// Whether `localRect` placed by `localToWorld`, grown by `padLocal` local units on every
    /// side, lies wholly outside the frame (or the current clip): such a thing is not drawn.
    bool offScreen(const Affine2& localToWorld, Rect localRect, float padLocal = 0) const;

    /// Draw calls issued so far (textures, meshes and text runs).
    int drawCalls() const { return drawCalls_; }
    /// Things skipped so far for lying outside the frame.
    int culled() const { return culled_; }

  private:
    Renderer& renderer_;
    CameraView camera_;
    Affine2 worldToScreen_;
    std::vector<Rect> clips_;  // screen pixels, y down
    int drawCalls_ = 0;
    mutable int culled_ = 0;
    Mesh scratch_;
};

}  // namespace engine
