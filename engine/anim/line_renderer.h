#pragma once
// A polyline through points set at run time: a band strip, an aiming preview. Points are world
// units, or local units of the object when useWorldSpace is off; the width is in world units
// either way. Drawn as one mesh with mitred joints. Game thread only.
#include <vector>

#include "engine/render/render_context.h"
#include "engine/render/renderable.h"

namespace engine {

class LineRenderer : public Renderable {
  public:
    /// Points are world positions (true) or positions in the object's local space (false).
    bool useWorldSpace = true;
    /// Width at the first and the last point, world units (linear in between).
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    /// Colour at the first and the last point (linear in between).
    Color startColor = Color::white();
    Color endColor = Color::white();

    const char* typeName() const override { return "LineRenderer"; }
    void draw(RenderContext& ctx) override;

    void setWidth(float w) { startWidth = endWidth = w; }
    void setColor(Color c) { startColor = endColor = c; }

    /// Number of points; growing adds points at the origin, shrinking drops the last ones.
    int positionCount() const { return int(points_.size()); }
    void setPositionCount(int n) { points_.resize(n < 0 ? 0 : size_t(n)); }
    /// Point `i` (ignored / origin when out of range).
    void setPosition(int i, Vec3 p) {
        if (i >= 0 && size_t(i) < points_.size()) points_[size_t(i)] = p;
    }
    Vec3 getPosition(int i) const {
        return i >= 0 && size_t(i) < points_.size() ? points_[size_t(i)] : Vec3{};
    }
    void setPositions(std::vector<Vec3> pts) { points_ = std::move(pts); }
    const std::vector<Vec3>& positions() const { return points_; }

    /// Point `i` in world units.
    Vec2 worldPoint(int i) const;

  private:
    std::vector<Vec3> points_;
    Mesh mesh_;
};

}  // namespace engine
