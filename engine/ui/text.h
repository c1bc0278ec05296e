#pragma once
// A UI text label: a string laid out in its RectTransform with the game's fonts, <color=...>
// rich text, alignment and wrapping. The layout is kept until the text, style, rect or screen
// scale changes.
#include <string>

#include "engine/render/text.h"
#include "engine/ui/graphic.h"

namespace engine {

class Text : public Graphic {
  public:
    /// Font, size (reference units), colour (multiplied by `color`), alignment, wrap, rich text.
    TextStyle style;

    Text() {
        style.hAlign = HAlign::Center;
        style.vAlign = VAlign::Middle;
    }

    const char* typeName() const override { return "Text"; }
    void draw(RenderContext& ctx) override;

    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    /// The text without rich-text tags (what a dump shows).
    std::string plainText() const;

    /// Shrinks the font, down to `minSize`, until the text fits its rect (0: never shrink).
    float minSize = 0;

    /// The last layout made for drawing (empty before the first draw).
    const TextLayout& layout() const { return layout_; }

  private:
    std::string text_;
    TextLayout layout_;
    // What layout_ was made from.
    std::string laidText_;
    TextStyle laidStyle_;
    Rect laidRect_;
    float laidScale_ = -1;
    float laidMin_ = -1;
};

}  // namespace engine
