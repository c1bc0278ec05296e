#include "engine/anim/tiled_texture_renderer.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/texture.h"

namespace engine {

void TiledTextureRenderer::draw(RenderContext& ctx) {
    if (!texture || rect.w <= 0 || rect.h <= 0 || tiling.x <= 0 || tiling.y <= 0) return;
    Color c = color;
    if (c.a <= 0) return;
    // The renderer clamps texture coordinates, so the rect is cut where the texture wraps and
    // each piece maps into 0..1.
    Affine2 m = ctx.toScreen(transform().localToWorld());
    mesh_.clear();
    double u0 = textureOffset.x, u1 = u0 + tiling.x;
    double v0 = textureOffset.y, v1 = v0 + tiling.y;
    constexpr int kMaxCells = 4096;  // a runaway tiling is drawn as far as this
    int cells = 0;
    for (double cu = std::floor(u0); cu < u1 && cells < kMaxCells; cu += 1) {
        double ua = std::max(u0, cu), ub = std::min(u1, cu + 1);
        if (ub - ua <= 1e-9) continue;
        float xa = rect.x + float((ua - u0) / tiling.x) * rect.w;
        float xb = rect.x + float((ub - u0) / tiling.x) * rect.w;
        for (double cv = std::floor(v0); cv < v1 && cells < kMaxCells; cv += 1, ++cells) {
            double va = std::max(v0, cv), vb = std::min(v1, cv + 1);
            if (vb - va <= 1e-9) continue;
            float ya = rect.y + float((va - v0) / tiling.y) * rect.h;
            float yb = rect.y + float((vb - v0) / tiling.y) * rect.h;
            float sa = float(ua - cu), sb = float(ub - cu);
            // Texture rows run top-down while v runs up.
            float ta = 1 - float(va - cv), tb = 1 - float(vb - cv);
            int p0 = mesh_.add(m.apply({xa, ya}), c, {sa, ta});
            int p1 = mesh_.add(m.apply({xb, ya}), c, {sb, ta});
            int p2 = mesh_.add(m.apply({xb, yb}), c, {sb, tb});
            int p3 = mesh_.add(m.apply({xa, yb}), c, {sa, tb});
            mesh_.quad(p0, p1, p2, p3);
        }
    }
    ctx.drawMesh(mesh_, texture.get());
}

}  // namespace engine
