/*
 * Drives a progress bar's slider, message and fill colour. SetMaxTime and SetTime update all
 * three, while SetMaxValue and SetDataValue move only the slider. Each handle is tested before
 * use, so a missing part does not stop the others.
 */
#include "game/cache/data_bar.h"

#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace game {

void dataBar::colourFill(float t) {
    if (auto* f = fill.get()) f->color = gradient.evaluate(t);
}

void dataBar::SetMaxTime(float time) {
    if (auto* t = uyariText.get()) t->setText(kStartMessage);
    if (auto* s = slider.get()) {
        s->setMaxValue(time);
        s->setValue(time);
    }
    colourFill(1);
}

void dataBar::SetTime(float time, const std::string&) {
    float fraction = 0;
    if (auto* s = slider.get()) {
        s->setValue(time);
        // Read after setValue so the colour matches the new position; without a slider it stays 0.
        fraction = s->normalizedValue();
    }
    colourFill(fraction);
    if (auto* t = uyariText.get())
        t->setText(kProgressMessage + engine::keepTogether(indirilecekToplamBoyut));
}

void dataBar::SetMaxValue(float value) {
    if (auto* s = slider.get()) {
        s->setMaxValue(value);
        s->setValue(value);
    }
}

void dataBar::SetDataValue(float value) {
    if (auto* s = slider.get()) s->setValue(value);
}

}  // namespace game
