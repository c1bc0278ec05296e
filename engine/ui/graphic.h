#pragma once
// Base of the visible UI elements (Image, Text): a colour, the raycast switch, and the pressed /
// disabled look a Button puts on its target.
#include "engine/core/math.h"
#include "engine/render/renderable.h"

namespace engine {

class RectTransform;

/// Component-wise product (tints).
inline Color operator*(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

class Graphic : public Renderable {
  public:
    /// Multiplies what is drawn; alpha 0 hides it (it still takes pointers if raycastTarget).
    Color color = Color::white();
    /// Whether the pointer hit test sees this element. Labels on buttons can keep it on: the
    /// press goes up the parent chain to the button.
    bool raycastTarget = true;

    /// Set by a Button on its target: multiplied into `color` when drawing.
    Color stateTint = Color::white();
    /// Set by a Button on its target: 0..1, how far colours are blended to their grey (the
    /// disabled look).
    float stateGrey = 0;
    /// Set by a Button on its target while held: the pressed look (shapes drop their lip and
    /// move down).
    bool pressedLook = false;

    const char* typeName() const override { return "Graphic"; }

    /// Report to / leave the object's RectTransform (subclasses overriding these call them).
    void onEnable() override;
    void onDisable() override;

    void setAlpha(float a) { color.a = a; }
    /// The element's RectTransform, added if missing (builders only, see RectTransform::of).
    RectTransform& rectTransform();
    /// The RectTransform if present (drawing and hit testing never add one).
    RectTransform* findRectTransform() const;

  protected:
    /// `color` * `stateTint` (the drawing context applies its own alpha).
    Color drawColor() const { return color * stateTint; }
    /// A colour of the look (a panel's fill, lip, outline) with the tint and grey applied.
    Color shade(Color c) const {
        c = c * color * stateTint;
        if (stateGrey <= 0) return c;
        float y = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        return Color::lerp(c, Color(y, y, y, c.a), stateGrey);
    }
};

}  // namespace engine
