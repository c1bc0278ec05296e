/*
 * Fits a label's font size to its rect, then lays the text out and draws it. Two caches do the
 * work: fittedSize remembers the label's own size, and draw remembers the layout at the size
 * finally shown, which a group may lower. Both compare their inputs on each call, so changing a
 * public field such as style needs no notification.
 */
#include "engine/ui/text.h"

#include <algorithm>

#include "engine/render/render_context.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
bool sameStyle(const TextStyle& a, const TextStyle& b) {
    return a.font == b.font && a.size == b.size && a.color == b.color && a.hAlign == b.hAlign &&
           a.vAlign == b.vAlign && a.wrap == b.wrap && a.breakWords == b.breakWords &&
           a.richText == b.richText && a.lineSpacing == b.lineSpacing;
}

bool overflows(const TextLayout& l, Rect r) {
    return l.extent.y > r.h + 0.5f || l.extent.x > r.w + 0.5f;
}

// Below this a word is unreadable anyway: it may then run past its rect.
constexpr float kSmallestWordSize = 8;
}  // namespace

float TextSizeGroup::sharedSize(float pixelScale) {
    // Dead handles go first, because the loop below dereferences each one without a check.
    std::erase_if(members_, [](const Handle<Text>& h) { return !h; });
    float size = 0;
    for (auto& h : members_) {
        Text* t = h.get();
        if (!t->isActiveAndEnabled() || t->text().empty()) continue;
        // Asks for the member's own fitting, never the size it shows, so a group's result does not
        // feed back into itself.
        const float s = t->fittedSize(pixelScale);
        if (s > 0) size = size > 0 ? std::min(size, s) : s;
    }
    return size;
}

std::string Text::plainText() const {
    return style.richText ? stripRichText(text_) : text_;
}

void Text::setSizeGroup(std::shared_ptr<TextSizeGroup> group) {
    if (group_ == group) return;
    if (group_)
        std::erase_if(group_->members_, [&](const Handle<Text>& h) { return h.get() == this; });
    group_ = std::move(group);
    if (group_) group_->members_.emplace_back(this);
}

float Text::fittedSize(float scale) {
    RectTransform* rt = findRectTransform();
    if (!rt || text_.empty()) return 0;
    const Rect r = rt->rect();
    if (fitScale_ == scale && fitRect_ == r && fitText_ == text_ && fitMin_ == minSize &&
        sameStyle(fitStyle_, style))
        return fitSize_;
    TextStyle s = style;
    TextLayout l = layoutText(text_, s, r, scale);
    // Shrink to fit: long unit names must stay on their buttons.
    while (minSize > 0 && s.size > minSize && overflows(l, r)) {
        // From 20 with minSize 10 the sizes tried are 18, 16.2, 14.58 and so on to 10.63, then
        // exactly 10, where the loop ends.
        s.size = std::max(minSize, s.size * 0.9f);
        l = layoutText(text_, s, r, scale);
    }
    // A word is never broken: one too wide for the line makes the whole label smaller.
    const float floor = std::min(style.size, kSmallestWordSize);
    // minSize does not bound this loop. A style already smaller than kSmallestWordSize is its own
    // floor, so it is never enlarged.
    while (l.wordOverflow && s.size > floor) {
        s.size = std::max(floor, s.size * 0.9f);
        l = layoutText(text_, s, r, scale);
    }
    fitText_ = text_;
    fitStyle_ = style;
    fitRect_ = r;
    fitScale_ = scale;
    fitMin_ = minSize;
    fitSize_ = s.size;
    return fitSize_;
}

void Text::draw(RenderContext& ctx) {
    RectTransform* rt = findRectTransform();
    if (!rt || text_.empty()) return;
    Color c = drawColor();
    if (c.a <= 0) return;
    Rect r = rt->rect();
    Affine2 m = transform().localToWorld();
    float scale = ctx.pixelScale(m);
    float size = fittedSize(scale);
    if (group_) {
        const float shared = group_->sharedSize(scale);
        if (shared > 0) size = std::min(size, shared);
    }
    // Position and draw colour are not part of the key: they are passed to drawText, so moving or
    // fading a label reuses its layout.
    if (laidScale_ != scale || !(laidRect_ == r) || laidText_ != text_ || laidMin_ != minSize ||
        laidSize_ != size || !sameStyle(laidStyle_, style)) {
        TextStyle s = style;
        s.size = size;
        layout_ = layoutText(text_, s, r, scale);
        laidText_ = text_;
        laidStyle_ = style;
        laidRect_ = r;
        laidScale_ = scale;
        laidMin_ = minSize;
        laidSize_ = size;
    }
    ctx.drawText(layout_, m, c);
}

}  // namespace engine
