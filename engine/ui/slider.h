#pragma once
// A bar that shows a value between a minimum and a maximum: its fill image covers the fraction
// of the fill area (the fill's parent) from the left, and can take its colour from a gradient by
// that fraction. Interactable sliders follow the pointer along their width.
#include <optional>

#include "engine/core/handle.h"
#include "engine/ui/gradient.h"
#include "engine/ui/image.h"
#include "engine/ui/listeners.h"

namespace engine {

class Slider : public Component {
  public:
    /// Called with the new value whenever it changes.
    Listeners<float> onValueChanged;
    /// When set, the fill's colour is fillGradient.evaluate(normalizedValue()).
    std::optional<Gradient> fillGradient;
    /// On: a press or drag sets the value from the pointer's x along the slider's rect. Off by
    /// default: the game's sliders are gauges.
    bool interactable = false;

    const char* typeName() const override { return "Slider"; }

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    float value() const { return value_; }
    /// Sets the range (max below min is raised to min) and clamps the value into it.
    void setRange(float minValue, float maxValue);
    void setMinValue(float v) { setRange(v, max_); }
    void setMaxValue(float v) { setRange(min_, v); }
    /// Clamps `v` into the range; listeners hear a change.
    void setValue(float v);
    /// (value - min) / (max - min), 0 for an empty range.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    /// The image that shows the value. Its RectTransform is driven: anchors (0,0)..(t,1) of its
    /// parent, no margins.
    void setFillImage(Image* img);
    Image* fillImage() const { return fill_.get(); }

    bool wantsPointer() const override { return interactable; }
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void lateUpdate() override;

  private:
    void applyFill();
    void valueFromPointer(const PointerEvent& e);
    float min_ = 0, max_ = 1, value_ = 0;
    Handle<Image> fill_;
};

}  // namespace engine
