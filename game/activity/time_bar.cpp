#include "game/activity/time_bar.h"

#include <string>

namespace game {

namespace {
// The whole seconds of `t`, the fraction dropped (towards zero, so -0.4 shows 0).
std::string wholeSeconds(float t) {
    return std::to_string(static_cast<int>(t));
}
}  // namespace

void timeBar::SetMaxTime(float time) {
    if (sureText) sureText->setText(wholeSeconds(time));
    if (slider) {
        slider->setMaxValue(time);
        slider->setValue(time);
    }
    if (fill) fill->color = gradient.evaluate(1.0f);
}

void timeBar::SetTime(float time) {
    if (slider) {
        slider->setValue(time);
        if (fill) fill->color = gradient.evaluate(slider->normalizedValue());
    }
    if (sureText) sureText->setText(wholeSeconds(time));
}

}  // namespace game
