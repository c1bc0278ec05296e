#pragma once
// Small value types of the drawing layer: rectangles in local units, alignment, blending.
#include <cstdint>

#include "engine/core/math.h"

namespace engine {

/// An axis-aligned rectangle in some local space with y up: (x, y) is the bottom-left corner.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
    /// A rectangle of size (w, h) centred on (cx, cy).
    static constexpr Rect centered(float cx, float cy, float w, float h) {
        return {cx - w / 2, cy - h / 2, w, h};
    }
    constexpr float xMax() const { return x + w; }
    constexpr float yMax() const { return y + h; }
    constexpr Vec2 center() const { return {x + w / 2, y + h / 2}; }
    constexpr bool contains(Vec2 p) const {
        return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
    constexpr bool operator==(const Rect&) const = default;
};

/// A rectangle of texture pixels (origin top-left of the image).
struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const IntRect&) const = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

/// How drawn pixels combine with what is already there.
enum class BlendMode { Alpha, Additive, None };

}  // namespace engine
