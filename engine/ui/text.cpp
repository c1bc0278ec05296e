#include "engine/ui/text.h"

#include "engine/render/render_context.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
bool sameStyle(const TextStyle& a, const TextStyle& b) {
    return a.font == b.font && a.size == b.size && a.color == b.color && a.hAlign == b.hAlign &&
           a.vAlign == b.vAlign && a.wrap == b.wrap && a.richText == b.richText &&
           a.lineSpacing == b.lineSpacing;
}
}  // namespace

std::string Text::plainText() const {
    return style.richText ? stripRichText(text_) : text_;
}

void Text::draw(RenderContext& ctx) {
    RectTransform* rt = findRectTransform();
    if (!rt || text_.empty()) return;
    Color c = drawColor();
    if (c.a <= 0) return;
    Rect r = rt->rect();
    Affine2 m = transform().localToWorld();
    float scale = ctx.textScale(m);
    if (laidScale_ != scale || !(laidRect_ == r) || laidText_ != text_ || laidMin_ != minSize ||
        !sameStyle(laidStyle_, style)) {
        TextStyle s = style;
        layout_ = layoutText(text_, s, r, scale);
        // Shrink to fit: long unit names must stay on their buttons.
        while (minSize > 0 && s.size > minSize &&
               (layout_.extent.y > r.h + 0.5f || layout_.extent.x > r.w + 0.5f)) {
            s.size = std::max(minSize, s.size * 0.9f);
            layout_ = layoutText(text_, s, r, scale);
        }
        laidText_ = text_;
        laidStyle_ = style;
        laidRect_ = r;
        laidScale_ = scale;
        laidMin_ = minSize;
    }
    ctx.drawText(layout_, m, c);
}

}  // namespace engine
