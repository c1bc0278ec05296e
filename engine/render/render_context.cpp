/*
 * Draws textures, meshes, text and fills through SDL, placing them by local-to-world maps or
 * directly in screen pixels. The constructor turns the camera into one affine map, which
 * toScreen() applies after a local-to-world map. Clips form a stack of screen rectangles:
 * pushClip() narrows it, popClip() restores the one below, and offScreen() tests against the top.
 * The context's alpha is multiplied in where SDL is about to be called, so drawText() leaves it to
 * drawTexture(). Blend modes and modulation persist in SDL between calls, so the draw methods set
 * what they need each time.
 */
#include "engine/render/render_context.h"

#include <SDL.h>

#include <cmath>

#include "engine/render/renderable.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The clamp keeps 1.2 at 255 instead of
// overflowing the byte.
Uint8 toByte(float v) {
    return Uint8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

SDL_BlendMode sdlBlend(BlendMode m) {
    switch (m) {
        case BlendMode::Additive:
            return SDL_BLENDMODE_ADD;
        case BlendMode::None:
            return SDL_BLENDMODE_NONE;
        case BlendMode::Alpha:
            break;
    }
    return SDL_BLENDMODE_BLEND;
}

// Scratch for converting meshes; drawing happens on the game thread only.
std::vector<SDL_Vertex>& vertexScratch() {
    // The vector keeps its capacity between calls, and each drawMesh() overwrites its contents.
    static std::vector<SDL_Vertex> v;
    return v;
}

}  // namespace

RenderContext::RenderContext(Renderer& renderer, const CameraView& camera)
    : renderer_(renderer), camera_(camera) {
    float ppu = camera_.pixelsPerUnit();
    // The same mapping as CameraView::worldToScreen(), multiplied out. Since y flips, height / 2 -
    // (y - position.y) * ppu becomes -ppu * y plus a constant, which is why ty adds the camera's y
    // while tx subtracts its x.
    worldToScreen_.a = ppu;
    worldToScreen_.b = 0;
    worldToScreen_.c = 0;
    worldToScreen_.d = -ppu;
    worldToScreen_.tx = camera_.screenWidth * 0.5f - camera_.position.x * ppu;
    worldToScreen_.ty = camera_.screenHeight * 0.5f + camera_.position.y * ppu;
}

float RenderContext::pixelScale(const Affine2& localToWorld) const {
    Affine2 s = toScreen(localToWorld);
    // Each column of the map is where a local unit axis lands on screen, so its length is that
    // axis's scale whatever the rotation. Scales of 2 and 1 at 72 pixels per unit give 144 and 72,
    // and a mean of 108.
    float sx = std::sqrt(s.a * s.a + s.b * s.b);
    float sy = std::sqrt(s.c * s.c + s.d * s.d);
    return 0.5f * (sx + sy);
}

bool RenderContext::offScreen(const Affine2& localToWorld, Rect r, float pad) const {
    // Negative sizes are turned round first so that the padding grows the box outwards: x 10 with
    // width -4 becomes x 6 with width 4.
    if (r.w < 0) r = {r.x + r.w, r.y, -r.w, r.h};
    if (r.h < 0) r = {r.x, r.y + r.h, r.w, -r.h};
    r = {r.x - pad, r.y - pad, r.w + 2 * pad, r.h + 2 * pad};
    Affine2 m = toScreen(localToWorld);
    // All four corners are needed, because under rotation any of them can be the outermost.
    Vec2 c[4] = {m.apply({r.x, r.y}), m.apply({r.xMax(), r.y}), m.apply({r.xMax(), r.yMax()}),
                 m.apply({r.x, r.yMax()})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    Rect view{0, 0, float(camera_.screenWidth), float(camera_.screenHeight)};
    // The top clip was already cut by those below it, so it alone replaces the frame in the test.
    if (!clips_.empty()) view = clips_.back();
    // A pixel of slack: a box that only touches the edge may still tint its last column.
    bool out = x1 < view.x - 1 || y1 < view.y - 1 || x0 > view.xMax() + 1 || y0 > view.yMax() + 1;
    // Counts each call that finds the box outside, drawTexture()'s own included, so asking twice
    // about one thing counts it twice.
    if (out) ++culled_;
    return out;
}

float RenderContext::textScale(const Affine2& localToWorld) const {
    Affine2 s = toScreen(localToWorld);
    return std::sqrt(s.c * s.c + s.d * s.d);
}

void RenderContext::drawTexture(const Texture& texture, const IntRect* src,
                                const Affine2& localToWorld, Rect r, Color tint, bool flipX,
                                bool flipY, BlendMode blend) {
    if (!texture.sdl() || r.w == 0 || r.h == 0) return;
    tint.a *= alpha;
    if (tint.a <= 0) return;
    // Comes after the alpha test, so a fully faded picture is neither mapped nor counted as
    // culled.
    if (offScreen(localToWorld, r)) return;
    IntRect s = src ? *src : IntRect{0, 0, texture.width(), texture.height()};
    Affine2 m = toScreen(localToWorld);
    SDL_Texture* tex = texture.sdl();
    SDL_SetTextureBlendMode(tex, sdlBlend(blend));
    ++drawCalls_;

    constexpr float eps = 1e-6f;
    if (std::fabs(m.b) < eps && std::fabs(m.c) < eps) {
        // Axis-aligned: a plain copy is much cheaper than triangles on the software backend,
        // and snapping to whole pixels keeps text crisp.
        Vec2 p0 = m.apply({r.x, r.y}), p1 = m.apply({r.xMax(), r.yMax()});
        // Edges are rounded, not the size, so neighbours that share an edge still meet: 10.4 to
        // 20.6 becomes 10 to 21, and the next picture starts at 21.
        float x0 = std::round(std::min(p0.x, p1.x)), x1 = std::round(std::max(p0.x, p1.x));
        float y0 = std::round(std::min(p0.y, p1.y)), y1 = std::round(std::max(p0.y, p1.y));
        // A sliver can round away to nothing, as 10.1 to 10.4 does.
        if (x1 <= x0 || y1 <= y0) return;
        SDL_Rect srcRect{s.x, s.y, s.w, s.h};
        SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
        // A map that mirrors x toggles the caller's flip, so a mirrored object drawn with flipX
        // looks unflipped.
        bool h = flipX != (m.a < 0);
        bool v = flipY != (m.d > 0);  // world y up maps to screen y down: d < 0 is upright
        int flip = (h ? SDL_FLIP_HORIZONTAL : 0) | (v ? SDL_FLIP_VERTICAL : 0);
        SDL_SetTextureColorMod(tex, toByte(tint.r), toByte(tint.g), toByte(tint.b));
        SDL_SetTextureAlphaMod(tex, toByte(tint.a));
        SDL_RenderCopyExF(renderer_.sdl(), tex, &srcRect, &dst, 0, nullptr, SDL_RendererFlip(flip));
        return;
    }

    Vec2 ux{m.a, m.b}, uy{m.c, m.d};
    float lx = ux.length(), ly = uy.length();
    // The dot product over both lengths is the cosine of the angle between the axes; below 0.001
    // they are within about 0.06 degrees of square. Dividing out the lengths makes the test
    // independent of scale.
    if (lx > eps && ly > eps && std::fabs(ux.x * uy.x + ux.y * uy.y) < 1e-3f * lx * ly) {
        // Turned and scaled without shear: a rotated copy, several times cheaper than textured
        // triangles on the software backend (which also mishandle quarter turns of the UVs).
        double angle = std::atan2(double(ux.y), double(ux.x)) * 180.0 / 3.14159265358979323846;
        double snapped = std::round(angle / 90.0) * 90.0;
        // Rounding noise such as 89.9999 becomes exactly 90. The scale mode choice below relies on
        // this, as it compares angle with snapped to recognise quarter turns.
        if (std::fabs(angle - snapped) < 1e-3) angle = snapped;
        // SDL turns the copy about the middle of dst when given no centre point, so dst is the
        // unrotated box placed around the mapped centre.
        Vec2 c = m.apply(r.center());
        float w = lx * std::fabs(r.w), h = ly * std::fabs(r.h);
        if (w < 0.5f || h < 0.5f) return;
        SDL_Rect srcRect{s.x, s.y, s.w, s.h};
        SDL_FRect dst{c.x - w / 2, c.y - h / 2, w, h};
        // The picture's downward axis must follow the local -y axis; otherwise it is mirrored.
        float ar = float(angle * 3.14159265358979323846 / 180.0);
        // Compares the picture's downward axis after the turn with the mapped local -y axis. A
        // quarter turn anticlockwise at 72 pixels per unit has ux (0, -72), uy (-72, 0) and angle
        // -90, so the sum is 1 * 72 + 0 = 72: not mirrored. With uy reversed it is -72. A mirror
        // along x is caught too, because the angle then differs by half a turn.
        bool mirrored = (-std::sin(ar)) * -uy.x + std::cos(ar) * -uy.y < 0;
        bool v = flipY != mirrored;
        // w and h were made positive above, so the signs of the rectangle's size come back as
        // flips.
        bool hflip = flipX != (r.w < 0);
        if (r.h < 0) v = !v;
        int flip = (hflip ? SDL_FLIP_HORIZONTAL : 0) | (v ? SDL_FLIP_VERTICAL : 0);
        SDL_SetTextureColorMod(tex, toByte(tint.r), toByte(tint.g), toByte(tint.b));
        SDL_SetTextureAlphaMod(tex, toByte(tint.a));
        // The software renderer's smoothed rotation costs about four times the plain one; the
        // window backend filters for free and keeps the texture's own mode.
        SDL_ScaleMode mode = SDL_ScaleModeLinear;
        // Quarter turns keep the texture's own mode: angle equals snapped there.
        bool plain = renderer_.backend() == Renderer::Backend::Software && angle != snapped &&
                     !renderer_.smoothSoftwareRotation;
        if (plain) {
            // The scale mode belongs to the texture, not to this call, so it is saved here and put
            // back after the copy; otherwise later draws of the texture would stay unsmoothed.
            SDL_GetTextureScaleMode(tex, &mode);
            SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
        }
        SDL_RenderCopyExF(renderer_.sdl(), tex, &srcRect, &dst, angle, nullptr,
                          SDL_RendererFlip(flip));
        if (plain) SDL_SetTextureScaleMode(tex, mode);
        return;
    }

    // Sheared maps, or ones with an axis shrunk to almost nothing, end up here as two triangles.
    // Source pixels become fractions of the texture: x 32 with width 64 in a texture 128 wide
    // gives u from 0.25 to 0.75.
    float tw = float(texture.width()), th = float(texture.height());
    float u0 = s.x / tw, u1 = (s.x + s.w) / tw, v0 = s.y / th, v1 = (s.y + s.h) / th;
    // SDL_RenderGeometry takes no flip flags, so swapping the texture coordinates does the
    // mirroring.
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    SDL_Color c{toByte(tint.r), toByte(tint.g), toByte(tint.b), toByte(tint.a)};
    auto vert = [&](float x, float y, float u, float v) {
        Vec2 p = m.apply({x, y});
        return SDL_Vertex{{p.x, p.y}, c, {u, v}};
    };
    // Local rect corners: bottom-left, bottom-right, top-right, top-left (texture top is v0).
    SDL_Vertex vs[4] = {vert(r.x, r.y, u0, v1), vert(r.xMax(), r.y, u1, v1),
                        vert(r.xMax(), r.yMax(), u1, v0), vert(r.x, r.yMax(), u0, v0)};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    // The tint travels in the vertex colours here, so the texture's modulation goes back to
    // neutral.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_RenderGeometry(renderer_.sdl(), tex, vs, 4, idx, 6);
}

// Skips the camera map and the offScreen() test, so culled() does not change; a clip set by
// pushClip() still applies, as SDL enforces it.
void RenderContext::drawTextureScreen(const Texture& texture, Rect r, Color tint, bool flipH,
                                      bool flipV, BlendMode blend) {
    if (!texture.sdl() || r.w <= 0 || r.h <= 0) return;
    tint.a *= alpha;
    if (tint.a <= 0) return;
    // An opaque picture drawn at full alpha needs no blending (a plain copy is far cheaper).
    if (blend == BlendMode::None && tint.a < 1) blend = BlendMode::Alpha;
    SDL_Texture* tex = texture.sdl();
    SDL_SetTextureBlendMode(tex, sdlBlend(blend));
    SDL_SetTextureColorMod(tex, toByte(tint.r), toByte(tint.g), toByte(tint.b));
    SDL_SetTextureAlphaMod(tex, toByte(tint.a));
    SDL_FRect dst{r.x, r.y, r.w, r.h};
    int flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);
    ++drawCalls_;
    SDL_RenderCopyExF(renderer_.sdl(), tex, nullptr, &dst, 0, nullptr, SDL_RendererFlip(flip));
}

void RenderContext::drawTextureRegion(const Texture& texture, const IntRect& src,
                                      const IntRect& dst, Color tint, bool flipH, bool flipV) {
    if (!texture.sdl() || src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return;
    tint.a *= alpha;
    if (tint.a <= 0) return;
    SDL_Texture* tex = texture.sdl();
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(tex, toByte(tint.r), toByte(tint.g), toByte(tint.b));
    SDL_SetTextureAlphaMod(tex, toByte(tint.a));
    SDL_Rect s{src.x, src.y, src.w, src.h}, d{dst.x, dst.y, dst.w, dst.h};
    ++drawCalls_;
    // SDL_RenderCopy takes no flip, so only mirrored pictures need the extended call.
    if (!flipH && !flipV) {
        SDL_RenderCopy(renderer_.sdl(), tex, &s, &d);
        return;
    }
    const int flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyEx(renderer_.sdl(), tex, &s, &d, 0, nullptr, SDL_RendererFlip(flip));
}

void RenderContext::fillScreenRect(const IntRect& dst, Color color) {
    if (dst.w <= 0 || dst.h <= 0) return;
    color.a *= alpha;
    // The tests use the rounded byte: an alpha of 0.001 becomes 0 and draws nothing, while 0.999
    // becomes 255 and counts as opaque.
    Uint8 a = toByte(color.a);
    if (a == 0) return;
    SDL_Renderer* r = renderer_.sdl();
    // An opaque fill is a plain store: cheaper, and exactly the colour.
    const SDL_BlendMode mode = a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    SDL_Rect d{dst.x, dst.y, dst.w, dst.h};
    ++drawCalls_;
    // White modulated by a colour gives that colour. Without the texel, the fill uses the
    // renderer's draw colour instead.
    if (SDL_Texture* white = renderer_.whiteTexel()) {
        SDL_SetTextureBlendMode(white, mode);
        SDL_SetTextureColorMod(white, toByte(color.r), toByte(color.g), toByte(color.b));
        SDL_SetTextureAlphaMod(white, a);
        SDL_RenderCopy(r, white, nullptr, &d);
        return;
    }
    SDL_SetRenderDrawBlendMode(r, mode);
    SDL_SetRenderDrawColor(r, toByte(color.r), toByte(color.g), toByte(color.b), a);
    SDL_RenderFillRect(r, &d);
    // The draw blend mode is renderer-wide state, so it returns to blending before anything else
    // is drawn.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

void RenderContext::drawMesh(const Mesh& mesh, const Texture* texture, BlendMode blend) {
    if (mesh.vertices.empty() || mesh.indices.empty()) return;
    auto& out = vertexScratch();
    out.resize(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex& v = mesh.vertices[i];
        out[i] = SDL_Vertex{
            {v.position.x, v.position.y},
            {toByte(v.color.r), toByte(v.color.g), toByte(v.color.b), toByte(v.color.a * alpha)},
            {v.uv.x, v.uv.y}};
    }
    // SDL takes the blend mode for triangles from the texture if there is one, otherwise from the
    // renderer's draw state, hence the two branches. The second is undone after the call.
    SDL_Texture* tex = texture ? texture->sdl() : renderer_.whiteTexel();
    if (tex) {
        SDL_SetTextureBlendMode(tex, sdlBlend(blend));
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_.sdl(), sdlBlend(blend));
    }
    ++drawCalls_;
    // Indices go three to a triangle, and each must be below the vertex count.
    SDL_RenderGeometry(renderer_.sdl(), tex, out.data(), int(out.size()), mesh.indices.data(),
                       int(mesh.indices.size()));
    if (!tex) SDL_SetRenderDrawBlendMode(renderer_.sdl(), SDL_BLENDMODE_BLEND);
}

void RenderContext::drawText(const TextLayout& layout, const Affine2& localToWorld, Color tint) {
    if (layout.pixelSize <= 0) return;
    TextCache& cache = renderer_.textCache();
    for (const TextRun& run : layout.runs) {
        Color c{run.color.r * tint.r, run.color.g * tint.g, run.color.b * tint.b,
                run.color.a * tint.a};
        // Packs red, green and blue into one number: (1, 0.5, 0) gives 0xFF8000. Alpha stays out
        // and is applied when drawing, so fading text keeps asking the cache for the same line.
        const uint32_t rgb = uint32_t(toByte(c.r)) << 16 | uint32_t(toByte(c.g)) << 8 | toByte(c.b);
        TextCache::Drawn line = cache.line(layout.font, layout.pixelSize, run.text, rgb);
        if (!line.texture) continue;
        // With inColour set, the tint is white and only the alpha carries over, leaving the
        // texture's own colours as they are.
        drawTexture(*line.texture, nullptr, localToWorld, run.rect,
                    line.inColour ? Color(1, 1, 1, c.a) : c);
    }
}

TextLayout RenderContext::drawText(std::string_view text, const TextStyle& style, Rect localRect,
                                   const Affine2& localToWorld) {
    // Laid out at the scale of the same map it is drawn with, so the pixel size suits the final
    // size on screen.
    TextLayout layout = layoutText(text, style, localRect, textScale(localToWorld));
    drawText(layout, localToWorld);
    return layout;
}

void RenderContext::drawSubtree(GameObject& root, const Renderable* skip) {
    // Checks the ancestors once; below the root activeSelf() is enough, as the walk stops at an
    // inactive object.
    if (!root.activeInHierarchy()) return;
    // A lambda cannot name itself, so it receives itself as self in order to recurse.
    auto visit = [&](auto& self, GameObject& obj, bool isRoot) -> void {
        if (!obj.activeSelf()) return;
        bool nestedCanvas = false;
        // Looks for a nested canvas before drawing anything. It takes the place of the object's
        // other renderables and its children, and in a single pass those listed before it would
        // already have been drawn.
        for (auto& comp : obj.components()) {
            auto* r = dynamic_cast<Renderable*>(comp.get());
            if (!r || r == skip || !r->enabled() || r->isDestroyed()) continue;
            if (!isRoot && r->isCanvasRoot()) {
                // A nested canvas draws its own block here, in tree order.
                r->draw(*this);
                nestedCanvas = true;
                break;
            }
        }
        if (nestedCanvas) return;
        for (auto& comp : obj.components()) {
            auto* r = dynamic_cast<Renderable*>(comp.get());
            // Canvas roots are left out here, so one on the root object is not drawn from within
            // its own subtree.
            if (!r || r == skip || !r->enabled() || r->isDestroyed() || r->isCanvasRoot()) continue;
            r->draw(*this);
        }
        // Children come after their parent's own renderables and so appear on top of them.
        for (GameObject* ch : obj.children()) self(self, *ch, false);
    };
    visit(visit, root, true);
}

void RenderContext::pushClip(Rect localRect, const Affine2& localToWorld) {
    Affine2 m = toScreen(localToWorld);
    Vec2 c[4] = {m.apply({localRect.x, localRect.y}), m.apply({localRect.xMax(), localRect.y}),
                 m.apply({localRect.xMax(), localRect.yMax()}),
                 m.apply({localRect.x, localRect.yMax()})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // Cutting by the top of the stack is enough, as that clip was itself cut by those below.
    if (!clips_.empty()) {
        const Rect& o = clips_.back();
        x0 = std::max(x0, o.x);
        y0 = std::max(y0, o.y);
        x1 = std::min(x1, o.xMax());
        y1 = std::min(y1, o.yMax());
    }
    // Clips that do not overlap leave x1 below x0: 0 to 50 with 100 to 200 gives 100 and 50, which
    // the max turns into width 0 rather than -50.
    Rect clip{std::round(x0), std::round(y0), std::max(0.0f, std::round(x1) - std::round(x0)),
              std::max(0.0f, std::round(y1) - std::round(y0))};
    // The stack keeps the true rectangle, even when empty, for nested clips and offScreen(); the
    // replacement below goes only to SDL.
    clips_.push_back(clip);
    SDL_Rect r{int(clip.x), int(clip.y), int(clip.w), int(clip.h)};
    // An empty SDL clip means "no clip"; a 0-size clip must still hide everything.
    if (r.w == 0 || r.h == 0) r = {-2, -2, 1, 1};
    SDL_RenderSetClipRect(renderer_.sdl(), &r);
}

void RenderContext::popClip() {
    // A pop without a matching push does nothing.
    if (clips_.empty()) return;
    clips_.pop_back();
    if (clips_.empty()) {
        // A null rectangle turns SDL's clipping off.
        SDL_RenderSetClipRect(renderer_.sdl(), nullptr);
        return;
    }
    const Rect& c = clips_.back();
    SDL_Rect r{int(c.x), int(c.y), int(c.w), int(c.h)};
    // The outer clip may itself be empty, so it needs the same replacement as in pushClip() to
    // keep hiding everything.
    if (r.w == 0 || r.h == 0) r = {-2, -2, 1, 1};
    SDL_RenderSetClipRect(renderer_.sdl(), &r);
}

}  // namespace engine
