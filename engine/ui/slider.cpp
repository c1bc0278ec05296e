/*
 * Keeps a value inside a range and shows it as the width and colour of a fill image. Pointer,
 * normalized and direct changes all go through setValue, which clamps, redraws the fill and then
 * notifies. The fill is also laid out again in each lateUpdate.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.h"

namespace engine {

void Slider::setRange(float minValue, float maxValue) {
    if (std::isnan(minValue)) minValue = 0;
    if (std::isnan(maxValue) || maxValue < minValue) maxValue = minValue;
    min_ = minValue;
    max_ = maxValue;
    float before = value_;
    // Moving the range can move the value: 8 in 0..10 becomes 5 when the maximum drops to 5.
    // Listeners then hear it, after the fill is up to date.
    value_ = std::clamp(value_, min_, max_);
    applyFill();
    if (value_ != before) onValueChanged.invoke(value_);
}

void Slider::setValue(float v) {
    if (std::isnan(v)) v = min_;
    v = std::clamp(v, min_, max_);
    bool changed = v != value_;
    value_ = v;
    applyFill();
    if (changed) onValueChanged.invoke(value_);
}

float Slider::normalizedValue() const {
    return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
}

void Slider::setNormalizedValue(float t) {
    if (std::isnan(t)) t = 0;
    setValue(min_ + (max_ - min_) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::setFillImage(Image* img) {
    fill_ = Handle<Image>(img);
    // Makes sure the image has a RectTransform, since applyFill only looks for one and would
    // otherwise leave the width alone.
    if (img) RectTransform::of(img->gameObject());
    applyFill();
}

void Slider::applyFill() {
    Image* img = fill_.get();
    if (!img) return;
    float t = normalizedValue();
    if (RectTransform* rt = img->findRectTransform())
        rt->setOffsets({0, 0}, {t, 1}, {0, 0}, {0, 0});
    if (fillGradient) img->color = fillGradient->evaluate(t);
}

void Slider::valueFromPointer(const PointerEvent& e) {
    RectTransform* rt = RectTransform::find(gameObject());
    if (!rt) return;
    Rect r = rt->rect();
    if (r.w <= 0) return;
    // Working in local space keeps this right for a moved or scaled slider. With r.x = -50 and r.w
    // = 200, local x 0 gives 0.25.
    Vec2 local = transform().inverseTransformPoint(e.worldPosition.xy());
    setNormalizedValue((local.x - r.x) / r.w);
}

void Slider::onPointerDown(const PointerEvent& e) {
    if (interactable) valueFromPointer(e);
}

void Slider::onDrag(const PointerEvent& e) {
    if (interactable) valueFromPointer(e);
}

// The fill area may have changed size (aspect change); the fill follows.
void Slider::lateUpdate() {
    applyFill();
}

}  // namespace engine
