#pragma once
// A UI text label: a string laid out in its RectTransform with the game's fonts, <color=...>
// rich text, alignment and wrapping. The layout is kept until the text, style, rect or screen
// scale changes.
//
// Fitting is word-safe: lines break only at spaces, never inside a word ("grandmother" is never
// "grand" / "mother"). A text that does not fit its rect shrinks, down to minSize; a single word
// wider than the rect shrinks further, until it fits on its line. Labels of one family (the
// buttons of a menu) can share a TextSizeGroup, so they all show the size the tightest needs.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/render/text.h"
#include "engine/ui/graphic.h"

namespace engine {

class Text;

/// Labels that show one font size: the smallest that any member's fitting needs. Members join
/// through Text::sizeGroup; one that is switched off or gone no longer counts. Game thread.
class TextSizeGroup {
  public:
    /// The size every member shows at `pixelScale` (0 when no member has a text to fit).
    float sharedSize(float pixelScale);

  private:
    friend class Text;
    std::vector<Handle<Text>> members_;
};

class Text : public Graphic {
  public:
    /// Font, size (reference units), colour (multiplied by `color`), alignment, wrap, rich text.
    TextStyle style;

    Text() {
        style.hAlign = HAlign::Center;
        style.vAlign = VAlign::Middle;
        style.breakWords = false;
    }

    const char* typeName() const override { return "Text"; }
    void draw(RenderContext& ctx) override;

    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    /// The text without rich-text tags (what a dump shows).
    std::string plainText() const;

    /// Shrinks the font, down to `minSize`, until the text fits its rect (0: never shrink for
    /// the rect's height). A word wider than the rect shrinks the font below it regardless.
    float minSize = 0;

    /// Joins `group` (null: leaves the one it was in).
    void setSizeGroup(std::shared_ptr<TextSizeGroup> group);
    const std::shared_ptr<TextSizeGroup>& sizeGroup() const { return group_; }

    /// The font size this label's own fitting gives at `pixelScale` (style.size when it fits).
    float fittedSize(float pixelScale);

    /// The last layout made for drawing (empty before the first draw).
    const TextLayout& layout() const { return layout_; }

  private:
    std::string text_;
    TextLayout layout_;
    std::shared_ptr<TextSizeGroup> group_;
    // What layout_ was made from.
    std::string laidText_;
    TextStyle laidStyle_;
    Rect laidRect_;
    float laidScale_ = -1;
    float laidMin_ = -1;
    float laidSize_ = -1;
    // What the fitted size was found for.
    std::string fitText_;
    TextStyle fitStyle_;
    Rect fitRect_;
    float fitScale_ = -1;
    float fitMin_ = -1;
    float fitSize_ = 0;
};

}  // namespace engine
