#include "engine/render/shapes.h"

#include <cmath>
#include <vector>

#include "engine/render/render_context.h"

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
int arcSegments(float px) { return std::clamp(int(std::sqrt(std::max(px, 0.0f)) * 1.6f) + 1, 1, 24); }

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
            out.push_back({centers[k].x + radius * std::cos(a), centers[k].y + radius * std::sin(a)});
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
        while ((pts[a] - p).x * (pts[a] - p).x + (pts[a] - p).y * (pts[a] - p).y < eps2 && steps++ < n)
            a = (a + n - 1) % n;
        size_t b = (i + 1) % n;
        steps = 0;
        while ((pts[b] - p).x * (pts[b] - p).x + (pts[b] - p).y * (pts[b] - p).y < eps2 && steps++ < n)
            b = (b + 1) % n;
        Vec2 n1 = edgeNormal(pts[a], p), n2 = edgeNormal(p, pts[b]);
        Vec2 v = normalized(n1 + n2);
        float cosHalf = v.x * n1.x + v.y * n1.y;
        out[i] = v * (1.0f / std::max(cosHalf, 0.5f));
    }
}

Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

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

}  // namespace

void drawRoundedRect(RenderContext& ctx, const Affine2& localToWorld, Rect rect, float radius,
                     Color fill) {
    fillRounded(ctx, localToWorld, rect, radius, fill, fill, false, GradientDirection::Vertical);
}

void drawGradientRoundedRect(RenderContext& ctx, const Affine2& localToWorld, Rect rect,
                             float radius, Color from, Color to, GradientDirection dir) {
    fillRounded(ctx, localToWorld, rect, radius, from, to, true, dir);
}

void drawGradientRect(RenderContext& ctx, const Affine2& localToWorld, Rect rect, Color from,
                      Color to, GradientDirection dir) {
    if (rect.w <= 0 || rect.h <= 0) return;
    // No feather: backgrounds meet the screen edge and neighbouring tiles exactly.
    Affine2 m = ctx.toScreen(localToWorld);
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
        if (r.w <= 0 || r.h <= 0) r = Rect::centered(rect.center().x, rect.center().y, 0.01f, 0.01f);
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
