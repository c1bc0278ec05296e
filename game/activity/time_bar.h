#pragma once
// The countdown bar of timed activities: a slider whose fill takes its colour from a gradient by
// the time left, and a label with the whole seconds left.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/gradient.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace game {

class timeBar : public engine::Component {
  public:
    engine::Handle<engine::Slider> slider;
    /// Colour of the fill by the fraction of time left (1 full, 0 empty).
    engine::Gradient gradient;
    engine::Handle<engine::Image> fill;
    engine::Handle<engine::Text> sureText;

    const char* typeName() const override { return "timeBar"; }

    /// A full bar of `time` seconds: the label shows the whole seconds, the fill the colour at 1.
    void SetMaxTime(float time);
    /// `time` seconds left: the slider's value, the fill colour at value / maximum, the label.
    void SetTime(float time);
};

}  // namespace game
