#pragma once
// A UI picture or a code-drawn shape filling its RectTransform.
#include "engine/render/shapes.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace engine {

class Image : public Graphic {
  public:
    /// What fills the rect.
    enum class Shape {
        Sprite,    ///< `sprite` (a plain rectangle in `color` while it is null)
        Panel,     ///< a rounded rect: `panel` (fill, outline, lip, radius, shadow)
        Gradient,  ///< `gradientFrom` -> `gradientTo` along `gradientDirection`, `panel.radius`
                   ///< corners
        Ellipse    ///< an ellipse filling the rect in `panel.fill`
    };

    Shape shape = Shape::Sprite;
    SpritePtr sprite;
    /// Fit the sprite inside the rect with its own aspect ratio, centred.
    bool preserveAspect = false;
    /// Shape look, in reference units. `color` multiplies every colour of it.
    PanelStyle panel;
    Color gradientFrom = Color::hex(0x7CC8FF);
    Color gradientTo = Color::hex(0xE3F5FF);
    GradientDirection gradientDirection = GradientDirection::Vertical;

    const char* typeName() const override { return "Image"; }
    void draw(RenderContext& ctx) override;

    /// Shows `s` as a sprite image (shape Sprite).
    void setSprite(SpritePtr s) {
        sprite = std::move(s);
        shape = Shape::Sprite;
    }
    /// Makes this a rounded panel with `style`.
    void setPanel(const PanelStyle& style) {
        panel = style;
        shape = Shape::Panel;
    }
    /// The rect the sprite is drawn in (the whole rect, or the aspect-fitted part), local units.
    Rect spriteRect() const;
};

}  // namespace engine
