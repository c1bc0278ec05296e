#pragma once
// Flat vector shapes drawn in code: rounded rectangles with outline and lip, ellipses,
// gradients and soft shadows. Edges get a 1 px feather so they look smooth on any screen.
// Coordinates are local units placed by a local-to-world map, as RenderContext uses.
#include "engine/core/game_object.h"
#include "engine/render/render_types.h"

namespace engine {

class RenderContext;

enum class GradientDirection {
    Vertical,   ///< `from` at the top, `to` at the bottom
    Horizontal  ///< `from` at the left, `to` at the right
};

/// A finished-looking panel or button face.
struct PanelStyle {
    Color fill = Color::hex(0xFFF8E7);
    /// Corner radius in local units (clamped to half the shorter side).
    float radius = 24;
    /// Outline drawn inside the edge; 0 for none.
    float outlineWidth = 0;
    Color outline = Color::hex(0x2B2D42);
    /// A darker band of this height under the face (a button's lip); 0 for none.
    float lipHeight = 0;
    Color lip = Color::hex(0xC85A17);
    /// A soft shadow; alpha 0 for none. Offset is in local units (y up), blur its soft width.
    Color shadow = Color(0, 0, 0, 0);
    Vec2 shadowOffset{0, -8};
    float shadowBlur = 16;
};

/// A filled rounded rectangle (radius 0: a plain rectangle).
void drawRoundedRect(RenderContext& ctx, const Affine2& localToWorld, Rect rect, float radius,
                     Color fill);
/// The outline of a rounded rectangle, `width` local units wide, inside `rect`.
void drawRoundedRectOutline(RenderContext& ctx, const Affine2& localToWorld, Rect rect,
                            float radius, float width, Color color);
/// A rounded rectangle filled with a two-colour gradient.
void drawGradientRoundedRect(RenderContext& ctx, const Affine2& localToWorld, Rect rect,
                             float radius, Color from, Color to, GradientDirection dir);
/// A rectangle filled with a two-colour gradient.
void drawGradientRect(RenderContext& ctx, const Affine2& localToWorld, Rect rect, Color from,
                      Color to, GradientDirection dir);
/// A filled ellipse with radii (rx, ry) about `center`.
void drawEllipse(RenderContext& ctx, const Affine2& localToWorld, Vec2 center, Vec2 radii,
                 Color fill);
void drawCircle(RenderContext& ctx, const Affine2& localToWorld, Vec2 center, float radius,
                Color fill);
/// A ring between radius - width and radius.
void drawRing(RenderContext& ctx, const Affine2& localToWorld, Vec2 center, float radius,
              float width, Color color);
/// A soft shadow of a rounded rectangle: full `color` inside, fading to 0 over `blur` units.
void drawShadow(RenderContext& ctx, const Affine2& localToWorld, Rect rect, float radius,
                float blur, Color color);
/// Shadow, lip, face and outline, in that order. `rect` is the face with its lip below it
/// (the lip takes the bottom lipHeight units of `rect`).
void drawPanel(RenderContext& ctx, const Affine2& localToWorld, Rect rect, const PanelStyle& style);

}  // namespace engine
