/*
 * Keeps colour keys sorted by time and blends linearly between the two that surround the requested
 * time.
 */
#include "engine/ui/gradient.h"

#include <algorithm>

namespace engine {

Gradient::Gradient(std::initializer_list<Key> keys) {
    for (auto& k : keys) addKey(k.time, k.color);
}

void Gradient::addKey(float time, Color color) {
    Key k{std::clamp(time, 0.0f, 1.0f), color};
    // upper_bound places a key after those with an equal time, so two keys at 0.5 make a hard step
    // in the order they were added.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                               [](float t, const Key& e) { return t < e.time; });
    keys_.insert(at, k);
}

Color Gradient::evaluate(float t) const {
    if (keys_.empty()) return Color::white();
    if (!(t >= 0)) t = 0;  // NaN too
    t = std::min(t, 1.0f);
    if (t <= keys_.front().time) return keys_.front().color;
    if (t >= keys_.back().time) return keys_.back().color;
    for (size_t i = 1; i < keys_.size(); ++i) {
        const Key& a = keys_[i - 1];
        const Key& b = keys_[i];
        if (t <= b.time) {
            // Keys at 0.2 and 0.6 with t = 0.3 blend by 0.1 / 0.4 = 0.25.
            float span = b.time - a.time;
            return span <= 0 ? b.color : Color::lerp(a.color, b.color, (t - a.time) / span);
        }
    }
    return keys_.back().color;
}

}  // namespace engine
