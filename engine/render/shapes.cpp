#include "engine/render/shapes.h"

#include <cmath>
#include <vector>

#include <SDL.h>

#include <cstring>

#include "engine/render/render_context.h"
#include "engine/render/renderer.h"
#include "engine/render/shape_cache.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Scratch buffers, reused every frame (drawing is on the game thread only).
struct Scratch {
    std::vector<Vec2> local, screen, inner, innerScreen, normals, innerNormals;
    std::vector<Color> colors;
    Mesh mesh;
};
Scratch& scratch() {
    static Scratch s;
    return s;
}

// Segments per quarter circle for a radius of `px` screen pixels: smooth but not wasteful.
int arcSegments(float px) {
    return std::clamp(int(std::sqrt(std::max(px, 0.0f)) * 1.6f) + 1, 1, 24);
}

// Rounded rectangle outline, counter-clockwise in y-up local space, `n` segments a corner.
void roundedPath(Rect r, float radius, int n, std::vector<Vec2>& out) {
    out.clear();
    radius = std::clamp(radius, 0.0f, 0.5f * std::min(r.w, r.h));
    const Vec2 centers[4] = {{r.xMax() - radius, r.y + radius},
                             {r.xMax() - radius, r.yMax() - radius},
                             {r.x + radius, r.yMax() - radius},
                             {r.x + radius, r.y + radius}};
    for (int k = 0; k < 4; ++k) {
        float a0 = -0.5f * kPi + k * 0.5f * kPi;
        for (int i = 0; i <= n; ++i) {
            float a = a0 + (0.5f * kPi) * i / n;
            out.push_back(
                {centers[k].x + radius * std::cos(a), centers[k].y + radius * std::sin(a)});
        }
    }
}

void ellipsePath(Vec2 c, Vec2 radii, int segments, std::vector<Vec2>& out) {
    out.clear();
    for (int i = 0; i < segments; ++i) {
        float a = 2 * kPi * i / segments;
        out.push_back({c.x + radii.x * std::cos(a), c.y + radii.y * std::sin(a)});
    }
}

void toScreen(const Affine2& m, const std::vector<Vec2>& in, std::vector<Vec2>& out) {
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i) out[i] = m.apply(in[i]);
}

Vec2 normalized(Vec2 v) {
    float l = v.length();
    return l > 1e-6f ? v / l : Vec2{0, 0};
}

// Outward miter normals of a convex closed path (any winding), skipping repeated points.
void outwardNormals(const std::vector<Vec2>& pts, std::vector<Vec2>& out) {
    size_t n = pts.size();
    out.assign(n, {0, 0});
    if (n < 3) return;
    Vec2 centroid{0, 0};
    for (auto& p : pts) centroid += p;
    centroid = centroid / float(n);
    auto edgeNormal = [&](Vec2 a, Vec2 b) {
        Vec2 e = b - a;
        Vec2 nrm = normalized({e.y, -e.x});
        Vec2 mid = (a + b) * 0.5f;
        if ((mid.x - centroid.x) * nrm.x + (mid.y - centroid.y) * nrm.y < 0) nrm = nrm * -1.0f;
        return nrm;
    };
    constexpr float eps2 = 1e-8f;
    for (size_t i = 0; i < n; ++i) {
        Vec2 p = pts[i];
        size_t a = (i + n - 1) % n, steps = 0;
        while ((pts[a] - p).x * (pts[a] - p).x + (pts[a] - p).y * (pts[a] - p).y < eps2 &&
               steps++ < n)
            a = (a + n - 1) % n;
        size_t b = (i + 1) % n;
        steps = 0;
        while ((pts[b] - p).x * (pts[b] - p).x + (pts[b] - p).y * (pts[b] - p).y < eps2 &&
               steps++ < n)
            b = (b + 1) % n;
        Vec2 n1 = edgeNormal(pts[a], p), n2 = edgeNormal(p, pts[b]);
        Vec2 v = normalized(n1 + n2);
        float cosHalf = v.x * n1.x + v.y * n1.y;
        out[i] = v * (1.0f / std::max(cosHalf, 0.5f));
    }
}

Color withAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

// A convex filled polygon given in screen pixels, with per-point colours and a 1 px feathered
// edge (half inside, half outside) so it looks anti-aliased.
void fillConvex(RenderContext& ctx, const std::vector<Vec2>& pts, const std::vector<Color>& cols,
                Vec2 center, Color centerColor) {
    Scratch& s = scratch();
    Mesh& m = s.mesh;
    m.clear();
    size_t n = pts.size();
    if (n < 3) return;
    outwardNormals(pts, s.normals);
    int c = m.add(center, centerColor);
    for (size_t i = 0; i < n; ++i) {
        m.add(pts[i] - s.normals[i] * 0.5f, cols[i]);
        m.add(pts[i] + s.normals[i] * 0.5f, withAlpha(cols[i], 0));
    }
    for (size_t i = 0; i < n; ++i) {
        int in0 = 1 + int(2 * i), out0 = in0 + 1;
        int in1 = 1 + int(2 * ((i + 1) % n)), out1 = in1 + 1;
        m.triangle(c, in0, in1);
        m.quad(in0, out0, out1, in1);
    }
    ctx.drawMesh(m);
}

// The band between two matching convex paths (screen pixels), feathered on both edges.
void fillBand(RenderContext& ctx, const std::vector<Vec2>& outer, const std::vector<Vec2>& inner,
              Color color) {
    Scratch& s = scratch();
    Mesh& m = s.mesh;
    m.clear();
    size_t n = outer.size();
    if (n < 3 || inner.size() != n) return;
    outwardNormals(outer, s.normals);
    outwardNormals(inner, s.innerNormals);
    Color clear = withAlpha(color, 0);
    for (size_t i = 0; i < n; ++i) {
        m.add(outer[i] + s.normals[i] * 0.5f, clear);
        m.add(outer[i] - s.normals[i] * 0.5f, color);
        m.add(inner[i] + s.innerNormals[i] * 0.5f, color);
        m.add(inner[i] - s.innerNormals[i] * 0.5f, clear);
    }
    for (size_t i = 0; i < n; ++i) {
        int a = int(4 * i), b = int(4 * ((i + 1) % n));
        for (int k = 0; k < 3; ++k) m.quad(a + k, b + k, b + k + 1, a + k + 1);
    }
    ctx.drawMesh(m);
}

int cornerSegments(RenderContext& ctx, const Affine2& localToWorld, float radius) {
    return arcSegments(radius * ctx.pixelScale(localToWorld));
}

void fillRounded(RenderContext& ctx, const Affine2& localToWorld, Rect rect, float radius,
                 Color from, Color to, bool gradient, GradientDirection dir) {
    if (rect.w <= 0 || rect.h <= 0) return;
    Scratch& s = scratch();
    roundedPath(rect, radius, cornerSegments(ctx, localToWorld, radius), s.local);
    auto colorAt = [&](Vec2 p) {
        if (!gradient) return from;
        float t = dir == GradientDirection::Vertical ? (rect.yMax() - p.y) / rect.h
                                                     : (p.x - rect.x) / rect.w;
        return Color::lerp(from, to, t);
    };
    s.colors.resize(s.local.size());
    for (size_t i = 0; i < s.local.size(); ++i) s.colors[i] = colorAt(s.local[i]);
    Affine2 m = ctx.toScreen(localToWorld);
    toScreen(m, s.local, s.screen);
    fillConvex(ctx, s.screen, s.colors, m.apply(rect.center()), colorAt(rect.center()));
}

// ---- masks of axis-aligned shapes ----
//
// On an unrotated map a shape is drawn as a coverage mask (white, alpha = exact per-pixel
// coverage) tinted by its colour, so colour and alpha changes cost nothing. A rounded rectangle
// is a nine-slice: its corners are kept, its edges and middle are one texel stretched, so one
// small mask per style serves every size. Layers (shadow, lip, face, outline) are drawn in turn.

// Everything that changes a mask's pixels; 4-byte fields only, so the bytes are the key.
struct MaskKey {
    int32_t kind = 0;                         // 1 rounded-rect nine-slice, 2 ellipse
    float radius = 0, outline = 0, blur = 0;  // pixels
    // Sub-pixel phase of each edge from the whole pixel outside it (nine-slices).
    float left = 0, top = 0, right = 0, bottom = 0;
    int32_t w = 0, h = 0;  // ellipse size
};

uint32_t packColor(Color c) {
    auto b = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return (b(c.r) << 24) | (b(c.g) << 16) | (b(c.b) << 8) | b(c.a);
}

float sdRoundRect(float px, float py, float x0, float y0, float x1, float y1, float r) {
    float cx = 0.5f * (x0 + x1), cy = 0.5f * (y0 + y1);
    float hx = 0.5f * (x1 - x0), hy = 0.5f * (y1 - y0);
    r = std::clamp(r, 0.0f, std::min(hx, hy));
    float qx = std::fabs(px - cx) - (hx - r), qy = std::fabs(py - cy) - (hy - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float sdEllipse(float px, float py, float w, float h) {
    float rx = 0.5f * w, ry = 0.5f * h;
    float nx = (px - rx) / rx, ny = (py - ry) / ry;
    float len = std::sqrt(nx * nx + ny * ny);
    // Distance along the normalised radius, scaled back by the local radius: good to a
    // fraction of a pixel for the ellipses drawn here.
    float localR =
        len > 1e-6f ? std::sqrt((nx * rx) * (nx * rx) + (ny * ry) * (ny * ry)) / len : rx;
    return (len - 1) * localR;
}

float coverage(float sd) {
    return std::clamp(0.5f - sd, 0.0f, 1.0f);
}

uint32_t whiteWithAlpha(float a) {
    return (uint32_t(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f) << 24) | 0xFFFFFFu;
}

// Pixels of the nine-slice border (margin and corner); the mask is 2 * corner + 1 square.
struct SliceGeometry {
    int margin = 1, corner = 1;
};

SliceGeometry sliceGeometry(float radius, float outline, float blur) {
    SliceGeometry g;
    g.margin = blur > 0 ? int(std::ceil(blur * 0.5f)) + 1 : 1;
    // Past this from every edge the coverage no longer changes along the edge.
    g.corner = g.margin + int(std::ceil(std::max({radius, outline, blur * 0.5f}))) + 2;
    return g;
}

SDL_Surface* rasterSlice(const MaskKey& k, const SliceGeometry& g) {
    int n = 2 * g.corner + 1;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    const float x0 = g.margin + k.left, y0 = g.margin + k.top;
    const float x1 = n - g.margin - k.right, y1 = n - g.margin - k.bottom;
    for (int y = 0; y < n; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        float py = y + 0.5f;
        for (int x = 0; x < n; ++x) {
            float px = x + 0.5f;
            float sd = sdRoundRect(px, py, x0, y0, x1, y1, k.radius);
            float a;
            if (k.blur > 0) {
                float t = std::clamp((sd + 0.5f * k.blur) / k.blur, 0.0f, 1.0f);
                a = 1 - t * t * (3 - 2 * t);
            } else {
                a = coverage(sd);
                if (k.outline > 0 && a > 0) {
                    float ow = k.outline;
                    float inner = coverage(sdRoundRect(px, py, x0 + ow, y0 + ow, x1 - ow, y1 - ow,
                                                       std::max(0.0f, k.radius - ow)));
                    a = std::max(0.0f, a - inner);
                }
            }
            row[x] = whiteWithAlpha(a);
        }
    }
    return s;
}

bool axisAligned(const Affine2& m) {
    return std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f && std::fabs(m.a) > 1e-9f &&
           std::fabs(m.d) > 1e-9f;
}

float quarter(float px) {
    return float(std::lround(px * 4)) / 4.0f;
}

// A mask larger than this is not kept: such a shape is drawn as triangles instead.
bool maskFits(RenderContext& ctx, int w, int h) {
    return size_t(w) * size_t(h) * 4 <= ctx.renderer().shapeCache().budget() / 4;
}

// Screen pixels (y down) of a layer's edges.
struct Edges {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The unrotated screen box of `rect`, rounded to whole pixels.
bool screenBox(const Affine2& m, Rect rect, Edges& out) {
    Vec2 p0 = m.apply({rect.x, rect.y}), p1 = m.apply({rect.xMax(), rect.yMax()});
    out.x0 = std::round(std::min(p0.x, p1.x));
    out.x1 = std::round(std::max(p0.x, p1.x));
    out.y0 = std::round(std::min(p0.y, p1.y));
    out.y1 = std::round(std::max(p0.y, p1.y));
    return out.x1 > out.x0 && out.y1 > out.y0;
}

// Pieces of one axis of a nine-slice: texels [src, src + srcLen) onto [dst, dst + dstLen).
struct Span {
    int src = 0, srcLen = 0, dst = 0, dstLen = 0;
    bool middle = false;
};

// A span of `size` pixels whose shape centre lies at `center` from its start.
int sliceSpans(int size, float center, int corner, Span out[3]) {
    int n = 2 * corner + 1;
    if (size >= 2 * corner) {
        int k = 0;
        out[k++] = {0, corner, 0, corner, false};
        if (size > 2 * corner) out[k++] = {corner, 1, corner, size - 2 * corner, true};
        out[k++] = {n - corner, corner, size - corner, corner, false};
        return k;
    }
    // Too small for the whole corners: each pixel takes the corner of its own half.
    int split = std::clamp(int(std::floor(center + 0.5f)), size - corner, corner);
    int k = 0;
    if (split > 0) out[k++] = {0, split, 0, split, false};
    if (size - split > 0) out[k++] = {n - (size - split), size - split, split, size - split, false};
    return k;
}

// One rounded-rectangle layer through its nine-slice mask: filled (outline 0), a band inside
// the edge (outline > 0) or a soft shadow (blur > 0). `radius` is clamped to the layer's size.
void drawSliceLayer(RenderContext& ctx, Edges e, float radius, float outline, float blur,
                    Color color) {
    if (color.a <= 0 || e.x1 <= e.x0 || e.y1 <= e.y0) return;
    MaskKey k;
    k.kind = 1;
    k.radius = std::clamp(radius, 0.0f, 0.5f * std::min(e.x1 - e.x0, e.y1 - e.y0));
    k.outline = std::max(0.0f, outline);
    k.blur = std::max(0.0f, blur);
    if (k.blur > 0) k.outline = 0;
    int L = int(std::floor(e.x0)), T = int(std::floor(e.y0));
    int R = int(std::ceil(e.x1)), B = int(std::ceil(e.y1));
    k.left = e.x0 - L;
    k.top = e.y0 - T;
    k.right = R - e.x1;
    k.bottom = B - e.y1;
    SliceGeometry g = sliceGeometry(k.radius, k.outline, k.blur);
    L -= g.margin;
    T -= g.margin;
    R += g.margin;
    B += g.margin;
    auto tex = ctx.renderer().shapeCache().get(
        std::string_view(reinterpret_cast<const char*>(&k), sizeof k),
        [&] { return rasterSlice(k, g); });
    if (!tex) return;
    Span xs[3], ys[3];
    int nx = sliceSpans(R - L, 0.5f * (e.x0 + e.x1) - L, g.corner, xs);
    int ny = sliceSpans(B - T, 0.5f * (e.y0 + e.y1) - T, g.corner, ys);
    // An opaque middle is a plain fill on the CPU (far cheaper than a copy). A GPU driver keeps
    // its state for each switch between a texture and a fill within a frame (llvmpipe about
    // 35 KiB in the process), so there the middle comes from the mask too: one texture a panel.
    bool fillMiddle = color.a * ctx.alpha >= 1.0f && ctx.renderer().drawsOnCpu();
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            IntRect dst{L + xs[i].dst, T + ys[j].dst, xs[i].dstLen, ys[j].dstLen};
            if (xs[i].middle && ys[j].middle) {
                // The middle of a band is empty; of a fill, solid.
                if (k.outline > 0) continue;
                if (fillMiddle) {
                    ctx.fillScreenRect(dst, color);
                    continue;
                }
            }
            ctx.drawTextureRegion(*tex, {xs[i].src, ys[j].src, xs[i].srcLen, ys[j].srcLen}, dst,
                                  color);
        }
}

// The same nine-slice filled with a two-colour gradient through vertex colours.
void drawSliceGradient(RenderContext& ctx, Edges e, float radius, Color from, Color to,
                       bool vertical) {
    if (e.x1 <= e.x0 || e.y1 <= e.y0) return;
    MaskKey k;
    k.kind = 1;
    k.radius = std::clamp(radius, 0.0f, 0.5f * std::min(e.x1 - e.x0, e.y1 - e.y0));
    SliceGeometry g = sliceGeometry(k.radius, 0, 0);
    int L = int(e.x0) - g.margin, T = int(e.y0) - g.margin;
    int R = int(e.x1) + g.margin, B = int(e.y1) + g.margin;
    auto tex = ctx.renderer().shapeCache().get(
        std::string_view(reinterpret_cast<const char*>(&k), sizeof k),
        [&] { return rasterSlice(k, g); });
    if (!tex) return;
    Span xs[3], ys[3];
    int nx = sliceSpans(R - L, 0.5f * (e.x0 + e.x1) - L, g.corner, xs);
    int ny = sliceSpans(B - T, 0.5f * (e.y0 + e.y1) - T, g.corner, ys);
    auto colorAt = [&](float x, float y) {
        float t = vertical ? (y - e.y0) / (e.y1 - e.y0) : (x - e.x0) / (e.x1 - e.x0);
        return Color::lerp(from, to, std::clamp(t, 0.0f, 1.0f));
    };
    float n = float(2 * g.corner + 1);
    Mesh& mesh = scratch().mesh;
    mesh.clear();
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            float x0 = float(L + xs[i].dst), x1 = x0 + xs[i].dstLen;
            float y0 = float(T + ys[j].dst), y1 = y0 + ys[j].dstLen;
            float u0 = xs[i].src / n, u1 = (xs[i].src + xs[i].srcLen) / n;
            float v0 = ys[j].src / n, v1 = (ys[j].src + ys[j].srcLen) / n;
            int a = mesh.add({x0, y0}, colorAt(x0, y0), {u0, v0});
            int b = mesh.add({x1, y0}, colorAt(x1, y0), {u1, v0});
            int c = mesh.add({x1, y1}, colorAt(x1, y1), {u1, v1});
            int d = mesh.add({x0, y1}, colorAt(x0, y1), {u0, v1});
            mesh.quad(a, b, c, d);
        }
    ctx.drawMesh(mesh, tex.get());
}

// A panel's layers on an unrotated map. False when the map turns it or its masks would be
// too large to keep; the caller then draws triangles.
bool drawPanelMasks(RenderContext& ctx, const Affine2& localToWorld, Rect rect,
                    const PanelStyle& st, float lipHeight) {
    Affine2 m = ctx.toScreen(localToWorld);
    if (!axisAligned(m)) return false;
    Edges full;
    if (!screenBox(m, rect, full)) return true;
    float sx = std::fabs(m.a), sy = std::fabs(m.d), s = 0.5f * (sx + sy);
    float radius = quarter(st.radius * s), outline = quarter(st.outlineWidth * s);
    float lip = quarter(lipHeight * sy);
    bool shadow = st.shadow.a > 0;
    float blur = shadow ? quarter(std::max(0.0f, st.shadowBlur) * s) : 0;
    SliceGeometry g = sliceGeometry(radius, outline, blur);
    int n = 2 * g.corner + 1;
    if (!maskFits(ctx, n, n)) return false;
    bool flipH = m.a<0, flipV = m.d> 0;  // a mirroring map mirrors the panel
    if (shadow) {
        float dx = quarter(st.shadowOffset.x * sx), dy = quarter(-st.shadowOffset.y * sy);
        if (flipH) dx = -dx;
        if (flipV) dy = -dy;
        Edges sh{full.x0 + dx, full.y0 + dy, full.x1 + dx, full.y1 + dy};
        drawSliceLayer(ctx, sh, radius, 0, blur, st.shadow);
    }
    if (lip > 0) {
        drawSliceLayer(ctx, full, radius, 0, 0, st.lip);
        Edges face = full;
        if (flipV)
            face.y0 += lip;
        else
            face.y1 -= lip;
        drawSliceLayer(ctx, face, radius, 0, 0, st.fill);
    } else {
        drawSliceLayer(ctx, full, radius, 0, 0, st.fill);
    }
    if (outline > 0) drawSliceLayer(ctx, full, radius, outline, 0, st.outline);
    return true;
}

bool drawEllipseMask(RenderContext& ctx, const Affine2& localToWorld, Vec2 center, Vec2 radii,
                     Color fill) {
    Affine2 m = ctx.toScreen(localToWorld);
    if (!axisAligned(m)) return false;
    Edges box;
    if (!screenBox(m, Rect::centered(center.x, center.y, 2 * radii.x, 2 * radii.y), box))
        return true;
    MaskKey k;
    k.kind = 2;
    k.w = int(box.x1 - box.x0);
    k.h = int(box.y1 - box.y0);
    if (!maskFits(ctx, k.w + 2, k.h + 2)) return false;
    const int tw = k.w + 2, th = k.h + 2;
    // The samples sit symmetrically about the centre and the distance is exactly even in both
    // axes, so the other three quarters are mirror images of the top-left one. A GPU keeps that
    // quarter alone and draws it four times, mirrored (a quarter of the pixels to work out and
    // upload); on the CPU one plain copy is cheaper, so the whole mask is kept.
    const bool quartered = !ctx.renderer().drawsOnCpu();
    const int qw = (tw + 1) / 2, qh = (th + 1) / 2;
    if (quartered) k.kind = 3;
    auto tex = ctx.renderer().shapeCache().get(
        std::string_view(reinterpret_cast<const char*>(&k), sizeof k), [&]() -> SDL_Surface* {
            const int sw = quartered ? qw : tw, sh = quartered ? qh : th;
            SDL_Surface* s =
                SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!s) return nullptr;
            auto rowAt = [s](int y) {
                return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            };
            for (int y = 0; y < qh; ++y) {
                uint32_t* row = rowAt(y);
                for (int x = 0; x < qw; ++x) {
                    const uint32_t v = whiteWithAlpha(
                        coverage(sdEllipse(x - 0.5f, y - 0.5f, float(k.w), float(k.h))));
                    row[x] = v;
                    if (!quartered) row[tw - 1 - x] = v;
                }
                if (!quartered) std::memcpy(rowAt(th - 1 - y), row, size_t(tw) * 4);
            }
            return s;
        });
    if (!tex) return false;
    const int x0 = int(box.x0) - 1, y0 = int(box.y0) - 1;
    if (!quartered) {
        ctx.drawTextureRegion(*tex, {0, 0, tw, th}, {x0, y0, tw, th}, fill);
        return true;
    }
    // Right and bottom halves are one column or row narrower when the size is odd: their
    // mirror images leave out the shared middle.
    const int rw = tw - qw, bh = th - qh;
    ctx.drawTextureRegion(*tex, {0, 0, qw, qh}, {x0, y0, qw, qh}, fill);
    ctx.drawTextureRegion(*tex, {0, 0, rw, qh}, {x0 + qw, y0, rw, qh}, fill, true, false);
    ctx.drawTextureRegion(*tex, {0, 0, qw, bh}, {x0, y0 + qh, qw, bh}, fill, false, true);
    ctx.drawTextureRegion(*tex, {0, 0, rw, bh}, {x0 + qw, y0 + qh, rw, bh}, fill, true, true);
    return true;
}

// ---- the software renderer: whole pictures ----
//
// On the CPU many small modulated and stretched copies cost far more than one plain copy, so
// there a shape is one picture per pixel size and colour, composed with exact per-pixel
// coverage (the pixels the layers give). Only the alpha is left to modulation, so a fade draws
// nothing new; the byte budget bounds the pictures kept.

// Everything that changes a picture's pixels; 4-byte fields only so the bytes are the key.
struct ShapeKey {
    int32_t kind = 0;                             // 11 panel / rounded rect, 12 ellipse
    int32_t w = 0, h = 0;                         // face size in pixels
    int32_t radius4 = 0, outline4 = 0, lip4 = 0;  // quarter pixels
    int32_t shadowX4 = 0, shadowY4 = 0, blur4 = 0;
    int32_t gradient = 0;  // 0 none, 1 vertical, 2 horizontal
    uint32_t fill = 0, fillTo = 0, lip = 0, outline = 0, shadow = 0;  // RGBA bytes
};

struct Premul {
    float r = 0, g = 0, b = 0, a = 0;
    void over(uint32_t rgba, float coverage) {
        float a8 = (rgba & 255) / 255.0f * coverage;
        if (a8 <= 0) return;
        float k = 1 - a8;
        r = ((rgba >> 24) & 255) / 255.0f * a8 + r * k;
        g = ((rgba >> 16) & 255) / 255.0f * a8 + g * k;
        b = ((rgba >> 8) & 255) / 255.0f * a8 + b * k;
        a = a8 + a * k;
    }
};

// The pixel of a shape picture at (px, py), face pixels (y down, the face's top left at 0, 0).
uint32_t shapePixel(const ShapeKey& k, float px, float py) {
    const float w = float(k.w), h = float(k.h);
    const float r = k.radius4 / 4.0f, ow = k.outline4 / 4.0f, lip = k.lip4 / 4.0f;
    const float sx = k.shadowX4 / 4.0f, sy = k.shadowY4 / 4.0f, blur = k.blur4 / 4.0f;
    const float faceH = h - lip;
    Premul c;
    if (k.shadow & 255) {
        float sd = sdRoundRect(px - sx, py - sy, 0, 0, w, h, r);
        float cov;
        if (blur > 0) {
            float t = std::clamp((sd + 0.5f * blur) / blur, 0.0f, 1.0f);
            cov = 1 - t * t * (3 - 2 * t);
        } else {
            cov = coverage(sd);
        }
        c.over(k.shadow, cov);
    }
    float sdFull = k.kind == 12 ? sdEllipse(px, py, w, h) : sdRoundRect(px, py, 0, 0, w, h, r);
    float full = coverage(sdFull);
    if (full > 0) {
        uint32_t fill = k.fill;
        if (k.gradient) {
            float t = k.gradient == 1 ? py / std::max(faceH, 1.0f) : px / std::max(w, 1.0f);
            fill = packColor(Color::lerp(
                Color::rgba8(k.fill >> 24, (k.fill >> 16) & 255, (k.fill >> 8) & 255, k.fill & 255),
                Color::rgba8(k.fillTo >> 24, (k.fillTo >> 16) & 255, (k.fillTo >> 8) & 255,
                             k.fillTo & 255),
                t));
        }
        if (lip > 0) {
            c.over(k.lip, full);
            c.over(fill, coverage(sdRoundRect(px, py, 0, 0, w, faceH, r)));
        } else {
            c.over(fill, full);
        }
        if (ow > 0) {
            float inner =
                coverage(sdRoundRect(px, py, ow, ow, w - ow, h - ow, std::max(0.0f, r - ow)));
            c.over(k.outline, std::max(0.0f, full - inner));
        }
    }
    if (c.a <= 0) return 0;
    auto b = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return (b(c.a) << 24) | (b(c.r / c.a) << 16) | (b(c.g / c.a) << 8) | b(c.b / c.a);
}

// Where on the row at `py` every layer covers fully (the outline not at all), so each pixel of
// [xl, xr] (face pixels) is the same: the rounded rectangle's inside, or an ellipse's without
// other layers. False when the row has no such part, or a horizontal gradient changes it.
class DeepInterior {
  public:
    explicit DeepInterior(const ShapeKey& k) : k_(k) {
        const float w = float(k.w), h = float(k.h);
        const float r = k.radius4 / 4.0f, ow = k.outline4 / 4.0f, lip = k.lip4 / 4.0f;
        const bool shadow = k.shadow & 255;
        if (k.gradient == 2) return;
        if (k.kind == 12) {
            // Inside the ellipse shrunk by two pixels the distance is below -1.5 everywhere.
            float minR = 0.5f * std::min(w, h);
            if (shadow || ow > 0 || lip > 0 || minR <= 2) return;
            shrink_ = 1 - 2 / minR;
            ok_ = true;
            return;
        }
        // Where both corner terms of the distance are inside, the distance is the one to the
        // nearest edge; one pixel more keeps the rounding of the samples out of it.
        auto inset = [&](float ax0, float ay0, float ax1, float ay1, float need) {
            x0_ = std::max(x0_, ax0 + need);
            y0_ = std::max(y0_, ay0 + need);
            x1_ = std::min(x1_, ax1 - need);
            y1_ = std::min(y1_, ay1 - need);
        };
        x0_ = 0, y0_ = 0, x1_ = w, y1_ = h;
        inset(0, 0, w, h - lip, std::max(r, 0.5f) + 1);
        if (ow > 0) inset(0, 0, w, h, ow + std::max(std::max(0.0f, r - ow), 0.5f) + 1);
        if (shadow) {
            const float sx = k.shadowX4 / 4.0f, sy = k.shadowY4 / 4.0f, blur = k.blur4 / 4.0f;
            inset(sx, sy, sx + w, sy + h, std::max(r, blur > 0 ? 0.5f * blur : 0.5f) + 1);
        }
        ok_ = x0_ <= x1_ && y0_ <= y1_;
    }

    bool row(float py, float& xl, float& xr) const {
        if (!ok_) return false;
        if (k_.kind != 12) {
            xl = x0_, xr = x1_;
            return py >= y0_ && py <= y1_;
        }
        const float rx = 0.5f * k_.w, ry = 0.5f * k_.h, ny = (py - ry) / ry;
        float q = shrink_ * shrink_ - ny * ny;
        if (q <= 0) return false;
        float half = rx * std::sqrt(q);
        xl = rx - half, xr = rx + half;
        return true;
    }

  private:
    const ShapeKey& k_;
    bool ok_ = false;
    float x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0, shrink_ = 0;
};

// The picture's pixels [x0, x0 + tw) x [y0, y0 + th) (its margin included); tw, th of 0: all.
SDL_Surface* rasterShape(const ShapeKey& k, int margin, int x0 = 0, int y0 = 0, int tw = 0,
                         int th = 0) {
    if (tw <= 0) tw = k.w + 2 * margin;
    if (th <= 0) th = k.h + 2 * margin;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    // Inside the deep part a row is one value: worked out once, not per pixel.
    const DeepInterior deep(k);
    const float offset = 0.5f - margin;
    for (int y = 0; y < th; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        float py = y0 + y + offset;
        int runFrom = tw, runTo = tw;  // [runFrom, runTo): the deep run of this row
        float xl = 0, xr = 0;
        if (deep.row(py, xl, xr)) {
            runFrom = std::clamp(int(std::ceil(xl - x0 - offset)), 0, tw);
            runTo = std::clamp(int(std::floor(xr - x0 - offset)) + 1, runFrom, tw);
        }
        for (int x = 0; x < runFrom; ++x) row[x] = shapePixel(k, x0 + x + offset, py);
        if (runFrom < runTo) {
            uint32_t v = shapePixel(k, x0 + runFrom + offset, py);
            std::fill(row + runFrom, row + runTo, v);
        }
        for (int x = runTo; x < tw; ++x) row[x] = shapePixel(k, x0 + x + offset, py);
    }
    return s;
}

int quarterOf(float px) {
    return int(std::lround(px * 4));
}

// The alpha every colour shares, taken out so it can be modulated: the colours come back
// divided by it.
float commonAlpha(std::initializer_list<Color*> colors) {
    float a = 0;
    for (Color* c : colors)
        if (c->a > 0) a = std::max(a, c->a);
    if (a <= 0 || a >= 1) return a <= 0 ? 0 : 1;
    for (Color* c : colors) c->a = std::min(1.0f, c->a / a);
    return a;
}

// A large picture is kept as tiles, and a tile of one colour (the inside of a big panel or
// hill, or the empty space around it) as that colour alone: the bytes go to the edges only, and
// tiles outside the frame are never made.
constexpr size_t kWholePictureBytes = 256u << 10;
constexpr int kTile = 64;

struct TileKey {
    ShapeKey shape;
    int32_t margin = 0, col = 0, row = 0;
};

void drawPictureTiles(RenderContext& ctx, const ShapeKey& k, int margin, int left, int top,
                      float alpha) {
    const int pw = k.w + 2 * margin, ph = k.h + 2 * margin;
    const Renderer& r = ctx.renderer();
    ShapeCache& cache = ctx.renderer().shapeCache();
    for (int row = 0; row * kTile < ph; ++row) {
        int y = top + row * kTile, th = std::min(kTile, ph - row * kTile);
        if (y + th <= 0 || y >= r.height()) continue;
        for (int col = 0; col * kTile < pw; ++col) {
            int x = left + col * kTile, tw = std::min(kTile, pw - col * kTile);
            if (x + tw <= 0 || x >= r.width()) continue;
            TileKey key;
            key.shape = k;
            key.margin = margin;
            key.col = col;
            key.row = row;
            ShapeCache::Tile tile = cache.tile(
                std::string_view(reinterpret_cast<const char*>(&key), sizeof key),
                [&] { return rasterShape(k, margin, col * kTile, row * kTile, tw, th); });
            if (tile.texture) {
                ctx.drawTextureScreen(*tile.texture, {float(x), float(y), float(tw), float(th)},
                                      Color(1, 1, 1, alpha));
            } else if (tile.solid >> 24) {
                Color c = Color::rgba8((tile.solid >> 16) & 255, (tile.solid >> 8) & 255,
                                       tile.solid & 255, tile.solid >> 24);
                c.a *= alpha;
                ctx.fillScreenRect({x, y, tw, th}, c);
            }
        }
    }
}

// Draws a shape as one kept picture (CPU drawing only). False when the map turns the shape,
// or the picture would be too large to keep; the caller then draws layers.
bool drawPicture(RenderContext& ctx, const Affine2& localToWorld, Rect rect, ShapeKey k,
                 float radius, float outline, float lip, Vec2 shadowOffset, float blur,
                 float alpha) {
    if (!ctx.renderer().drawsOnCpu()) return false;
    Affine2 m = ctx.toScreen(localToWorld);
    if (!axisAligned(m)) return false;
    Edges e;
    if (!screenBox(m, rect, e)) return true;
    k.w = int(e.x1 - e.x0);
    k.h = int(e.y1 - e.y0);
    float sx = std::fabs(m.a), sy = std::fabs(m.d), s = 0.5f * (sx + sy);
    k.radius4 = quarterOf(radius * s);
    k.outline4 = quarterOf(outline * s);
    k.lip4 = quarterOf(lip * sy);
    bool shadow = (k.shadow & 255) != 0;
    if (shadow) {
        k.shadowX4 = quarterOf(shadowOffset.x * sx);
        k.shadowY4 = quarterOf(-shadowOffset.y * sy);  // y up in local units, down on screen
        k.blur4 = quarterOf(std::max(0.0f, blur) * s);
    }
    int margin = 1;
    if (shadow)
        margin += int(std::ceil(k.blur4 / 8.0f +
                                std::max(std::abs(k.shadowX4), std::abs(k.shadowY4)) / 4.0f));
    const int pw = k.w + 2 * margin, ph = k.h + 2 * margin;
    bool mirrored = m.a < 0 || m.d > 0;
    if (size_t(pw) * size_t(ph) * 4 > kWholePictureBytes && !mirrored) {
        drawPictureTiles(ctx, k, margin, int(e.x0) - margin, int(e.y0) - margin, alpha);
        return true;
    }
    if (!maskFits(ctx, pw, ph)) return false;
    auto tex = ctx.renderer().shapeCache().get(
        std::string_view(reinterpret_cast<const char*>(&k), sizeof k),
        [&] { return rasterShape(k, margin); });
    if (!tex) return false;
    // A mirroring map mirrors the picture (the lip stays on the local bottom).
    ctx.drawTextureScreen(
        *tex, {e.x0 - margin, e.y0 - margin, float(k.w + 2 * margin), float(k.h + 2 * margin)},
        Color(1, 1, 1, alpha), m.a<0, m.d> 0);
    return true;
}

}  // namespace

void drawRoundedRect(RenderContext& ctx, const Affine2& localToWorld, Rect rect, float radius,
                     Color fill) {
    if (ctx.offScreen(localToWorld, rect)) return;
    if (rect.w <= 0 || rect.h <= 0 || fill.a <= 0) return;
    Affine2 m = ctx.toScreen(localToWorld);
    if (axisAligned(m)) {
        Edges e;
        if (!screenBox(m, rect, e)) return;
        float s = 0.5f * (std::fabs(m.a) + std::fabs(m.d));
        float r = quarter(radius * s);
        if (r <= 0) {
            // A plain unrotated rectangle is a fill.
            ctx.fillScreenRect({int(e.x0), int(e.y0), int(e.x1 - e.x0), int(e.y1 - e.y0)}, fill);
            return;
        }
        Color f = fill;
        float a = commonAlpha({&f});
        ShapeKey k;
        k.kind = 11;
        k.fill = packColor(f);
        if (drawPicture(ctx, localToWorld, rect, k, radius, 0, 0, {}, 0, a)) return;
        SliceGeometry g = sliceGeometry(r, 0, 0);
        if (maskFits(ctx, 2 * g.corner + 1, 2 * g.corner + 1)) {
            drawSliceLayer(ctx, e, r, 0, 0, fill);
            return;
        }
    }
    fillRounded(ctx, localToWorld, rect, radius, fill, fill, false, GradientDirection::Vertical);
}

void drawGradientRoundedRect(RenderContext& ctx, const Affine2& localToWorld, Rect rect,
                             float radius, Color from, Color to, GradientDirection dir) {
    if (ctx.offScreen(localToWorld, rect)) return;
    if (rect.w <= 0 || rect.h <= 0) return;
    Affine2 m = ctx.toScreen(localToWorld);
    if (axisAligned(m)) {
        float s = 0.5f * (std::fabs(m.a) + std::fabs(m.d));
        float r = quarter(radius * s);
        if (r <= 0) {
            drawGradientRect(ctx, localToWorld, rect, from, to, dir);
            return;
        }
        Color f = from, t = to;
        float a = commonAlpha({&f, &t});
        ShapeKey k;
        k.kind = 11;
        k.gradient = dir == GradientDirection::Vertical ? 1 : 2;
        k.fill = packColor(f);
        k.fillTo = packColor(t);
        if (drawPicture(ctx, localToWorld, rect, k, radius, 0, 0, {}, 0, a)) return;
        Edges e;
        if (!screenBox(m, rect, e)) return;
        SliceGeometry g = sliceGeometry(r, 0, 0);
        if (maskFits(ctx, 2 * g.corner + 1, 2 * g.corner + 1)) {
            bool vertical = dir == GradientDirection::Vertical;
            // A mirroring map mirrors the gradient too.
            bool flip = vertical ? m.d > 0 : m.a < 0;
            drawSliceGradient(ctx, e, r, flip ? to : from, flip ? from : to, vertical);
            return;
        }
    }
    fillRounded(ctx, localToWorld, rect, radius, from, to, true, dir);
}

void drawGradientRect(RenderContext& ctx, const Affine2& localToWorld, Rect rect, Color from,
                      Color to, GradientDirection dir) {
    if (ctx.offScreen(localToWorld, rect)) return;
    if (rect.w <= 0 || rect.h <= 0) return;
    // No feather: backgrounds meet the screen edge and neighbouring tiles exactly.
    Affine2 m = ctx.toScreen(localToWorld);
    bool vertical = dir == GradientDirection::Vertical;
    Edges e;
    if (axisAligned(m) && ctx.renderer().drawsOnCpu()) {
        // The software renderer: one solid line per pixel row (or column) along the gradient,
        // a plain fill when opaque (two big coloured triangles cost a whole frame's budget there,
        // a stretched and modulated strip several milliseconds).
        if (!screenBox(m, rect, e)) return;
        int x0 = int(e.x0), y0 = int(e.y0), w = int(e.x1 - e.x0), h = int(e.y1 - e.y0);
        int n = vertical ? h : w;
        bool reversed = vertical ? m.d > 0 : m.a < 0;  // a mirroring map mirrors it too
        for (int i = 0; i < n; ++i) {
            int at = reversed ? n - 1 - i : i;
            Color c = Color::lerp(from, to, n > 1 ? (i + 0.5f) / n : 0.5f);
            // The strip's bytes: the same colour whatever the row count.
            uint32_t rgba = packColor(c);
            c = Color::rgba8(rgba >> 24, (rgba >> 16) & 255, (rgba >> 8) & 255, rgba & 255);
            ctx.fillScreenRect(vertical ? IntRect{x0, y0 + at, w, 1} : IntRect{x0 + at, y0, 1, h},
                               c);
        }
        return;
    }
    // Vertex colours: the GPU interpolates them for free.
    Color bl = vertical ? to : from, br = to, tr = vertical ? from : to, tl = from;
    Mesh& mesh = scratch().mesh;
    mesh.clear();
    if (axisAligned(m) && screenBox(m, rect, e)) {
        // Whole pixels, as the software strip lands.
        bool flipH = m.a<0, flipV = m.d> 0;
        Color top0 = flipV ? bl : tl, top1 = flipV ? br : tr;
        Color bot0 = flipV ? tl : bl, bot1 = flipV ? tr : br;
        if (flipH) {
            std::swap(top0, top1);
            std::swap(bot0, bot1);
        }
        int a = mesh.add({e.x0, e.y1}, bot0), b = mesh.add({e.x1, e.y1}, bot1);
        int c = mesh.add({e.x1, e.y0}, top1), d = mesh.add({e.x0, e.y0}, top0);
        mesh.quad(a, b, c, d);
        ctx.drawMesh(mesh);
        return;
    }
    int a = mesh.add(m.apply({rect.x, rect.y}), bl);
    int b = mesh.add(m.apply({rect.xMax(), rect.y}), br);
    int c = mesh.add(m.apply({rect.xMax(), rect.yMax()}), tr);
    int d = mesh.add(m.apply({rect.x, rect.yMax()}), tl);
    mesh.quad(a, b, c, d);
    ctx.drawMesh(mesh);
}

void drawRoundedRectOutline(RenderContext& ctx, const Affine2& localToWorld, Rect rect,
                            float radius, float width, Color color) {
    if (ctx.offScreen(localToWorld, rect)) return;
    if (rect.w <= 0 || rect.h <= 0 || width <= 0) return;
    width = std::min(width, 0.5f * std::min(rect.w, rect.h));
    {
        Color c = color;
        float a = commonAlpha({&c});
        ShapeKey k;
        k.kind = 11;
        k.outline = packColor(c);
        if (drawPicture(ctx, localToWorld, rect, k, radius, width, 0, {}, 0, a)) return;
    }
    {
        Affine2 m = ctx.toScreen(localToWorld);
        if (axisAligned(m)) {
            Edges e;
            if (!screenBox(m, rect, e)) return;
            float s = 0.5f * (std::fabs(m.a) + std::fabs(m.d));
            float r = quarter(radius * s), ow = quarter(width * s);
            SliceGeometry g = sliceGeometry(r, ow, 0);
            if (maskFits(ctx, 2 * g.corner + 1, 2 * g.corner + 1)) {
                drawSliceLayer(ctx, e, r, ow, 0, color);
                return;
            }
        }
    }
    Scratch& s = scratch();
    radius = std::clamp(radius, 0.0f, 0.5f * std::min(rect.w, rect.h));
    int n = cornerSegments(ctx, localToWorld, radius);
    roundedPath(rect, radius, n, s.local);
    Rect in{rect.x + width, rect.y + width, rect.w - 2 * width, rect.h - 2 * width};
    roundedPath(in, std::max(0.0f, radius - width), n, s.inner);
    Affine2 m = ctx.toScreen(localToWorld);
    toScreen(m, s.local, s.screen);
    toScreen(m, s.inner, s.innerScreen);
    fillBand(ctx, s.screen, s.innerScreen, color);
}

void drawEllipse(RenderContext& ctx, const Affine2& localToWorld, Vec2 center, Vec2 radii,
                 Color fill) {
    if (ctx.offScreen(localToWorld, Rect::centered(center.x, center.y, 2 * radii.x, 2 * radii.y)))
        return;
    if (radii.x <= 0 || radii.y <= 0) return;
    {
        Color f = fill;
        float a = commonAlpha({&f});
        ShapeKey k;
        k.kind = 12;
        k.fill = packColor(f);
        Rect box = Rect::centered(center.x, center.y, 2 * radii.x, 2 * radii.y);
        if (drawPicture(ctx, localToWorld, box, k, 0, 0, 0, {}, 0, a)) return;
    }
    if (drawEllipseMask(ctx, localToWorld, center, radii, fill)) return;
    Scratch& s = scratch();
    float px = std::max(radii.x, radii.y) * ctx.pixelScale(localToWorld);
    ellipsePath(center, radii, 4 * arcSegments(px), s.local);
    s.colors.assign(s.local.size(), fill);
    Affine2 m = ctx.toScreen(localToWorld);
    toScreen(m, s.local, s.screen);
    fillConvex(ctx, s.screen, s.colors, m.apply(center), fill);
}

void drawCircle(RenderContext& ctx, const Affine2& localToWorld, Vec2 center, float radius,
                Color fill) {
    drawEllipse(ctx, localToWorld, center, {radius, radius}, fill);
}

void drawRing(RenderContext& ctx, const Affine2& localToWorld, Vec2 center, float radius,
              float width, Color color) {
    if (radius <= 0 || width <= 0) return;
    width = std::min(width, radius);
    Scratch& s = scratch();
    int segs = 4 * arcSegments(radius * ctx.pixelScale(localToWorld));
    ellipsePath(center, {radius, radius}, segs, s.local);
    ellipsePath(center, {radius - width, radius - width}, segs, s.inner);
    Affine2 m = ctx.toScreen(localToWorld);
    toScreen(m, s.local, s.screen);
    toScreen(m, s.inner, s.innerScreen);
    if (radius - width <= 0) {
        s.colors.assign(s.screen.size(), color);
        fillConvex(ctx, s.screen, s.colors, m.apply(center), color);
        return;
    }
    fillBand(ctx, s.screen, s.innerScreen, color);
}

void drawShadow(RenderContext& ctx, const Affine2& localToWorld, Rect rect, float radius,
                float blur, Color color) {
    if (ctx.offScreen(localToWorld, rect, std::max(0.0f, blur))) return;
    if (rect.w <= 0 || rect.h <= 0 || color.a <= 0) return;
    if (blur <= 0) {
        drawRoundedRect(ctx, localToWorld, rect, radius, color);
        return;
    }
    {
        Color c = color;
        float a = commonAlpha({&c});
        ShapeKey k;
        k.kind = 11;
        k.shadow = packColor(c);
        if (drawPicture(ctx, localToWorld, rect, k, radius, 0, 0, {}, blur, a)) return;
    }
    {
        Affine2 m = ctx.toScreen(localToWorld);
        if (axisAligned(m)) {
            Edges e;
            if (!screenBox(m, rect, e)) return;
            float s = 0.5f * (std::fabs(m.a) + std::fabs(m.d));
            float r = quarter(radius * s), b = quarter(blur * s);
            SliceGeometry g = sliceGeometry(r, 0, b);
            if (maskFits(ctx, 2 * g.corner + 1, 2 * g.corner + 1)) {
                drawSliceLayer(ctx, e, r, 0, b, color);
                return;
            }
        }
    }
    Scratch& s = scratch();
    // Rings from blur/2 inside the edge to blur/2 outside, alpha falling off smoothly.
    constexpr int kRings = 4;
    float half = 0.5f * blur;
    int n = cornerSegments(ctx, localToWorld, radius + half);
    Affine2 m = ctx.toScreen(localToWorld);
    std::vector<std::vector<Vec2>> rings(kRings + 1);
    for (int k = 0; k <= kRings; ++k) {
        float grow = -half + blur * k / kRings;
        Rect r{rect.x - grow, rect.y - grow, rect.w + 2 * grow, rect.h + 2 * grow};
        if (r.w <= 0 || r.h <= 0)
            r = Rect::centered(rect.center().x, rect.center().y, 0.01f, 0.01f);
        roundedPath(r, std::max(0.0f, radius + grow), n, s.local);
        toScreen(m, s.local, rings[k]);
    }
    Mesh& mesh = s.mesh;
    mesh.clear();
    size_t pts = rings[0].size();
    int c = mesh.add(m.apply(rect.center()), color);
    for (int k = 0; k <= kRings; ++k) {
        float t = float(k) / kRings;
        float a = (1 - t) * (1 - t) * (1 + 2 * t);  // smoothstep from 1 down to 0
        for (auto& p : rings[k]) mesh.add(p, withAlpha(color, color.a * a));
    }
    for (size_t i = 0; i < pts; ++i) {
        size_t j = (i + 1) % pts;
        mesh.triangle(c, 1 + int(i), 1 + int(j));
        for (int k = 0; k < kRings; ++k) {
            int a0 = 1 + k * int(pts), a1 = a0 + int(pts);
            mesh.quad(a0 + int(i), a1 + int(i), a1 + int(j), a0 + int(j));
        }
    }
    ctx.drawMesh(mesh);
}

void drawPanel(RenderContext& ctx, const Affine2& localToWorld, Rect rect, const PanelStyle& st) {
    // The shadow may reach past the face.
    float reach = st.shadow.a > 0
                      ? std::max(0.0f, st.shadowBlur) +
                            std::max(std::fabs(st.shadowOffset.x), std::fabs(st.shadowOffset.y))
                      : 0;
    if (ctx.offScreen(localToWorld, rect, reach)) return;
    if (rect.w <= 0 || rect.h <= 0) return;
    float lip = std::clamp(st.lipHeight, 0.0f, rect.h * 0.5f);
    {
        Color fill = st.fill, lipC = st.lip, outline = st.outline, shadow = st.shadow;
        if (lip <= 0) lipC.a = 0;
        if (st.outlineWidth <= 0) outline.a = 0;
        float a = commonAlpha({&fill, &lipC, &outline, &shadow});
        ShapeKey k;
        k.kind = 11;
        k.fill = packColor(fill);
        if (lip > 0) k.lip = packColor(lipC);
        if (st.outlineWidth > 0) k.outline = packColor(outline);
        if (shadow.a > 0) k.shadow = packColor(shadow);
        if (a <= 0) return;
        // Translucent layers show through each other, which one modulated picture cannot: such
        // a panel is drawn layer by layer (no new picture either).
        int layers = (fill.a > 0) + (lip > 0) + (st.outlineWidth > 0) + (shadow.a > 0);
        if ((a >= 1 || layers <= 1) &&
            drawPicture(ctx, localToWorld, rect, k, st.radius, st.outlineWidth, lip,
                        st.shadowOffset, st.shadowBlur, a))
            return;
    }
    if (drawPanelMasks(ctx, localToWorld, rect, st, lip)) return;
    if (st.shadow.a > 0) {
        Rect sh{rect.x + st.shadowOffset.x, rect.y + st.shadowOffset.y, rect.w, rect.h};
        drawShadow(ctx, localToWorld, sh, st.radius, st.shadowBlur, st.shadow);
    }
    if (lip > 0) {
        drawRoundedRect(ctx, localToWorld, rect, st.radius, st.lip);
        Rect face{rect.x, rect.y + lip, rect.w, rect.h - lip};
        drawRoundedRect(ctx, localToWorld, face, st.radius, st.fill);
    } else {
        drawRoundedRect(ctx, localToWorld, rect, st.radius, st.fill);
    }
    if (st.outlineWidth > 0)
        drawRoundedRectOutline(ctx, localToWorld, rect, st.radius, st.outlineWidth, st.outline);
}

}  // namespace engine
