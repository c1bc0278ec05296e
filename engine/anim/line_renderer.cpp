/*
 * Builds one ribbon mesh from a list of points. draw() brings the points to world space, measures
 * the distance along the line, then adds a left and a right vertex per point and joins them to the
 * previous pair with a quad. Width and colour follow distance travelled, not point index, so
 * unevenly spaced points still blend evenly.
 */
#include "engine/anim/line_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace engine {

namespace {
Vec2 normalize(Vec2 v) {
    float l = v.length();
    return l > 1e-9f ? v / l : Vec2{0, 0};
}
Vec2 perp(Vec2 v) {
    return {-v.y, v.x};
}
}  // namespace

Vec2 LineRenderer::worldPoint(int i) const {
    Vec2 p = getPosition(i).xy();
    return useWorldSpace ? p : transform().localToWorld().apply(p);
}

void LineRenderer::draw(RenderContext& ctx) {
    size_t n = points_.size();
    if (n < 2) return;
    std::vector<Vec2> w(n);
    Affine2 local = transform().localToWorld();
    for (size_t i = 0; i < n; ++i)
        w[i] = useWorldSpace ? points_[i].xy() : local.apply(points_[i].xy());

    mesh_.clear();
    const Affine2& toScreen = ctx.worldToScreen();
    float total = 0;
    std::vector<float> along(n, 0);
    for (size_t i = 1; i < n; ++i) along[i] = total += (w[i] - w[i - 1]).length();
    int prevL = -1, prevR = -1;
    for (size_t i = 0; i < n; ++i) {
        // The joint's offset direction: the mean of the two segment normals, lengthened so
        // both edges keep their width (capped, so sharp turns do not spike).
        Vec2 dIn = i > 0 ? normalize(w[i] - w[i - 1]) : Vec2{};
        Vec2 dOut = i + 1 < n ? normalize(w[i + 1] - w[i]) : Vec2{};
        // An end point has one segment; using it for both directions gives a miter of 1.
        if (i == 0) dIn = dOut;
        if (i + 1 == n) dOut = dIn;
        Vec2 nIn = perp(dIn), nOut = perp(dOut);
        Vec2 m = normalize(nIn + nOut);
        // On a full reversal the two normals cancel, so the incoming one is used.
        if (m.length() == 0) m = nIn;
        float cosHalf = m.x * nIn.x + m.y * nIn.y;
        // A 90 degree turn gives cosHalf 0.707 and a miter of 1.41; at 0.25 the quotient reaches
        // 4, so the cap sets in without a jump.
        float miter = cosHalf > 0.25f ? 1.0f / cosHalf : 4.0f;
        float t = total > 0 ? along[i] / total : 0;
        float half = 0.5f * (startWidth + (endWidth - startWidth) * t) * miter;
        Color c = Color::lerp(startColor, endColor, t);
        Vec2 off = m * half;
        int l = mesh_.add(toScreen.apply(w[i] + off), c);
        int r = mesh_.add(toScreen.apply(w[i] - off), c);
        if (prevL >= 0) mesh_.quad(prevL, l, r, prevR);
        prevL = l;
        prevR = r;
    }
    ctx.drawMesh(mesh_);
}

}  // namespace engine
