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

// ---- cached pictures of axis-aligned shapes ----
//
// On an unrotated map a shape is drawn once into a picture with exact per-pixel coverage and
// then copied: far cheaper than triangles on the software renderer, and smoother.

// Everything that changes a shape's pixels; integer fields only so the bytes are the key.
struct ShapeKey {
    int32_t kind = 0;                             // 1 panel / rounded rect, 2 ellipse
    int32_t w = 0, h = 0;                         // face size in pixels
    int32_t radius4 = 0, outline4 = 0, lip4 = 0;  // quarter pixels
    int32_t shadowX4 = 0, shadowY4 = 0, blur4 = 0;
    int32_t gradient = 0;  // 0 none, 1 vertical, 2 horizontal
    uint32_t fill = 0, fillTo = 0, lip = 0, outline = 0, shadow = 0;  // RGBA bytes
};

// Up to a full-screen background at 2560x1600; the cache's pixel budget bounds the memory.
constexpr int kMaxCachedPixels = 2600 * 1700;

uint32_t packColor(Color c) {
    auto b = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return (b(c.r) << 24) | (b(c.g) << 16) | (b(c.b) << 8) | b(c.a);
}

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

SDL_Surface* rasterShape(const ShapeKey& k, int margin) {
    int tw = k.w + 2 * margin, th = k.h + 2 * margin;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    const float w = float(k.w), h = float(k.h);
    const float r = k.radius4 / 4.0f, ow = k.outline4 / 4.0f, lip = k.lip4 / 4.0f;
    const float sx = k.shadowX4 / 4.0f, sy = k.shadowY4 / 4.0f, blur = k.blur4 / 4.0f;
    const bool shadow = (k.shadow & 255) != 0;
    const bool ellipse = k.kind == 2;
    const float faceH = h - lip;
    for (int y = 0; y < th; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        float py = y + 0.5f - margin;
        for (int x = 0; x < tw; ++x) {
            float px = x + 0.5f - margin;
            Premul c;
            if (shadow) {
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
            float sdFull = ellipse ? sdEllipse(px, py, w, h) : sdRoundRect(px, py, 0, 0, w, h, r);
            float full = coverage(sdFull);
            if (full > 0) {
                uint32_t fill = k.fill;
                if (k.gradient) {
                    float t = k.gradient == 1 ? py / std::max(faceH, 1.0f) : px / std::max(w, 1.0f);
                    fill =
                        packColor(Color::lerp(Color::rgba8(k.fill >> 24, (k.fill >> 16) & 255,
                                                           (k.fill >> 8) & 255, k.fill & 255),
                                              Color::rgba8(k.fillTo >> 24, (k.fillTo >> 16) & 255,
                                                           (k.fillTo >> 8) & 255, k.fillTo & 255),
                                              t));
                }
                if (lip > 0) {
                    c.over(k.lip, full);
                    c.over(fill, coverage(sdRoundRect(px, py, 0, 0, w, faceH, r)));
                } else {
                    c.over(fill, full);
                }
                if (ow > 0) {
                    float inner = coverage(
                        sdRoundRect(px, py, ow, ow, w - ow, h - ow, std::max(0.0f, r - ow)));
                    c.over(k.outline, std::max(0.0f, full - inner));
                }
            }
            uint32_t px32 = 0;
            if (c.a > 0) {
                auto b = [](float v) {
                    return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
                };
                px32 = (b(c.a) << 24) | (b(c.r / c.a) << 16) | (b(c.g / c.a) << 8) | b(c.b / c.a);
            }
            row[x] = px32;
        }
    }
    return s;
}

bool axisAligned(const Affine2& m) {
    return std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f && std::fabs(m.a) > 1e-9f &&
           std::fabs(m.d) > 1e-9f;
}

int quarter(float px) {
    return int(std::lround(px * 4));
}

// Draws a shape through the picture cache. False when the map turns the shape or it is too
// large to keep; the caller then draws triangles.
bool drawCachedShape(RenderContext& ctx, const Affine2& localToWorld, Rect rect, ShapeKey k,
                     float radius, float outline, float lip, Vec2 shadowOffset, float blur) {
    Affine2 m = ctx.toScreen(localToWorld);
    if (!axisAligned(m)) return false;
    Vec2 p0 = m.apply({rect.x, rect.y}), p1 = m.apply({rect.xMax(), rect.yMax()});
    float x0 = std::round(std::min(p0.x, p1.x)), x1 = std::round(std::max(p0.x, p1.x));
    float y0 = std::round(std::min(p0.y, p1.y)), y1 = std::round(std::max(p0.y, p1.y));
    k.w = int(x1 - x0);
    k.h = int(y1 - y0);
    if (k.w <= 0 || k.h <= 0) return true;
    float sx = std::fabs(m.a), sy = std::fabs(m.d), s = 0.5f * (sx + sy);
    k.radius4 = quarter(radius * s);
    k.outline4 = quarter(outline * s);
    k.lip4 = quarter(lip * sy);
    bool shadow = (k.shadow & 255) != 0;
    if (shadow) {
        k.shadowX4 = quarter(shadowOffset.x * sx);
        k.shadowY4 = quarter(-shadowOffset.y * sy);  // y up in local units, down on screen
        k.blur4 = quarter(std::max(0.0f, blur) * s);
    }
    int margin = 1;
    if (shadow)
        margin += int(std::ceil(k.blur4 / 8.0f +
                                std::max(std::abs(k.shadowX4), std::abs(k.shadowY4)) / 4.0f));
    if ((k.w + 2 * margin) * (k.h + 2 * margin) > kMaxCachedPixels) return false;
    auto tex = ctx.renderer().shapeCache().get(
        std::string_view(reinterpret_cast<const char*>(&k), sizeof k),
        [&] { return rasterShape(k, margin); });
    if (!tex) return false;
    // A mirroring map mirrors the picture (the lip stays on the local bottom).
    ctx.drawTextureScreen(
        *tex, {x0 - margin, y0 - margin, float(k.w + 2 * margin), float(k.h + 2 * margin)},
        Color::white(), m.a<0, m.d> 0);
    return true;
}

bool cachedRoundedRect(RenderContext& ctx, const Affine2& localToWorld, Rect rect, float radius,
                       Color from, Color to, int gradient) {
    ShapeKey k;
    k.kind = 1;
    k.gradient = gradient;
    k.fill = packColor(from);
    k.fillTo = gradient ? packColor(to) : 0;
    return drawCachedShape(ctx, localToWorld, rect, k, radius, 0, 0, {}, 0);
}

}  // namespace

void drawRoundedRect(RenderContext& ctx, const Affine2& localToWorld, Rect rect, float radius,
                     Color fill) {
    if (rect.w <= 0 || rect.h <= 0 || fill.a <= 0) return;
    Affine2 m = ctx.toScreen(localToWorld);
    if (radius <= 0 && axisAligned(m)) {
        // A plain unrotated rectangle is a fill.
        Vec2 p0 = m.apply({rect.x, rect.y}), p1 = m.apply({rect.xMax(), rect.yMax()});
        float x0 = std::round(std::min(p0.x, p1.x)), x1 = std::round(std::max(p0.x, p1.x));
        float y0 = std::round(std::min(p0.y, p1.y)), y1 = std::round(std::max(p0.y, p1.y));
        if (x1 <= x0 || y1 <= y0) return;
        Mesh& mesh = scratch().mesh;
        mesh.clear();
        int a = mesh.add({x0, y1}, fill), b = mesh.add({x1, y1}, fill);
        int c = mesh.add({x1, y0}, fill), d = mesh.add({x0, y0}, fill);
        mesh.quad(a, b, c, d);
        ctx.drawMesh(mesh);  // an axis-aligned solid quad: SDL turns it into a rectangle fill
        return;
    }
    if (cachedRoundedRect(ctx, localToWorld, rect, radius, fill, fill, 0)) return;
    fillRounded(ctx, localToWorld, rect, radius, fill, fill, false, GradientDirection::Vertical);
}

void drawGradientRoundedRect(RenderContext& ctx, const Affine2& localToWorld, Rect rect,
                             float radius, Color from, Color to, GradientDirection dir) {
    if (rect.w <= 0 || rect.h <= 0) return;
    if (cachedRoundedRect(ctx, localToWorld, rect, radius, from, to,
                          dir == GradientDirection::Vertical ? 1 : 2))
        return;
    fillRounded(ctx, localToWorld, rect, radius, from, to, true, dir);
}

void drawGradientRect(RenderContext& ctx, const Affine2& localToWorld, Rect rect, Color from,
                      Color to, GradientDirection dir) {
    if (rect.w <= 0 || rect.h <= 0) return;
    // No feather: backgrounds meet the screen edge and neighbouring tiles exactly.
    Affine2 m = ctx.toScreen(localToWorld);
    if (axisAligned(m)) {
        // A one-pixel strip with one texel per pixel along the gradient, stretched across:
        // two big triangles cost a whole frame's budget on the software renderer.
        Vec2 p0 = m.apply({rect.x, rect.y}), p1 = m.apply({rect.xMax(), rect.yMax()});
        float x0 = std::round(std::min(p0.x, p1.x)), x1 = std::round(std::max(p0.x, p1.x));
        float y0 = std::round(std::min(p0.y, p1.y)), y1 = std::round(std::max(p0.y, p1.y));
        if (x1 <= x0 || y1 <= y0) return;
        bool vertical = dir == GradientDirection::Vertical;
        int n = std::clamp(int(vertical ? y1 - y0 : x1 - x0), 1, 4096);
        ShapeKey k;
        k.kind = 3;
        k.w = n;
        k.gradient = vertical ? 1 : 2;
        k.fill = packColor(from);
        k.fillTo = packColor(to);
        auto tex = ctx.renderer().shapeCache().get(
            std::string_view(reinterpret_cast<const char*>(&k), sizeof k), [&]() -> SDL_Surface* {
                SDL_Surface* strip = SDL_CreateRGBSurfaceWithFormat(
                    0, vertical ? 1 : n, vertical ? n : 1, 32, SDL_PIXELFORMAT_ARGB8888);
                if (!strip) return nullptr;
                for (int i = 0; i < n; ++i) {
                    Color c = Color::lerp(from, to, n > 1 ? (i + 0.5f) / n : 0.5f);
                    uint32_t rgba = packColor(c);
                    uint32_t argb = ((rgba & 255) << 24) | (rgba >> 8);
                    auto* px = static_cast<uint32_t*>(strip->pixels);
                    if (vertical)
                        *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(strip->pixels) +
                                                     i * strip->pitch) = argb;
                    else
                        px[i] = argb;
                }
                return strip;
            });
        if (tex) {
            SDL_SetTextureScaleMode(tex->sdl(), SDL_ScaleModeNearest);
            bool flipH = m.a<0, flipV = m.d> 0;
            ctx.drawTextureScreen(*tex, {x0, y0, x1 - x0, y1 - y0}, Color::white(), flipH, flipV);
            return;
        }
    }
    bool vertical = dir == GradientDirection::Vertical;
    Color bl = vertical ? to : from, br = to, tr = vertical ? from : to, tl = from;
    Mesh& mesh = scratch().mesh;
    mesh.clear();
    int a = mesh.add(m.apply({rect.x, rect.y}), bl);
    int b = mesh.add(m.apply({rect.xMax(), rect.y}), br);
    int c = mesh.add(m.apply({rect.xMax(), rect.yMax()}), tr);
    int d = mesh.add(m.apply({rect.x, rect.yMax()}), tl);
    mesh.quad(a, b, c, d);
    ctx.drawMesh(mesh);
}

void drawRoundedRectOutline(RenderContext& ctx, const Affine2& localToWorld, Rect rect,
                            float radius, float width, Color color) {
    if (rect.w <= 0 || rect.h <= 0 || width <= 0) return;
    width = std::min(width, 0.5f * std::min(rect.w, rect.h));
    {
        ShapeKey k;
        k.kind = 1;
        k.outline = packColor(color);
        if (drawCachedShape(ctx, localToWorld, rect, k, radius, width, 0, {}, 0)) return;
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
    if (radii.x <= 0 || radii.y <= 0) return;
    {
        ShapeKey k;
        k.kind = 2;
        k.fill = packColor(fill);
        Rect box = Rect::centered(center.x, center.y, 2 * radii.x, 2 * radii.y);
        if (drawCachedShape(ctx, localToWorld, box, k, 0, 0, 0, {}, 0)) return;
    }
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
    if (rect.w <= 0 || rect.h <= 0 || color.a <= 0) return;
    if (blur <= 0) {
        drawRoundedRect(ctx, localToWorld, rect, radius, color);
        return;
    }
    {
        ShapeKey k;
        k.kind = 1;
        k.shadow = packColor(color);
        if (drawCachedShape(ctx, localToWorld, rect, k, radius, 0, 0, {}, blur)) return;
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
    if (rect.w <= 0 || rect.h <= 0) return;
    {
        ShapeKey k;
        k.kind = 1;
        k.fill = packColor(st.fill);
        float lipH = std::clamp(st.lipHeight, 0.0f, rect.h * 0.5f);
        if (lipH > 0) k.lip = packColor(st.lip);
        if (st.outlineWidth > 0) k.outline = packColor(st.outline);
        if (st.shadow.a > 0) k.shadow = packColor(st.shadow);
        if (drawCachedShape(ctx, localToWorld, rect, k, st.radius, st.outlineWidth, lipH,
                            st.shadowOffset, st.shadowBlur))
            return;
    }
    if (st.shadow.a > 0) {
        Rect sh{rect.x + st.shadowOffset.x, rect.y + st.shadowOffset.y, rect.w, rect.h};
        drawShadow(ctx, localToWorld, sh, st.radius, st.shadowBlur, st.shadow);
    }
    float lip = std::clamp(st.lipHeight, 0.0f, rect.h * 0.5f);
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
