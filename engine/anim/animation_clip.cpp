/*
 * Turns keyframe lists into values and writes them onto scene objects. Builder calls such as
 * position or alpha each append one track, copy their keys into a common four-float form and sort
 * them by time. To play a clip, a caller hands a time to a track's apply, which has sample find
 * the surrounding keys and blend them through applyEase, then stores the result in the property
 * the track names. No clock is kept here: looping or limiting the time is up to the caller.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace engine {

float applyEase(Ease ease, float t) {
    // Clamping first keeps the curves from bending back outside 0..1: Out at t = 1.5 would
    // otherwise give 0.75 instead of 1.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::In:
            return t * t;
        case Ease::Out:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOut:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            // Halfway, u is -0.5 and the result is 1 - 0.338 + 0.425, about 1.088; at t = 1 both
            // terms vanish and it lands on 1.
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        case Ease::Step:
            return t < 1 ? 0.0f : 1.0f;
    }
    return t;
}

void AnimationTrack::sample(float time, float out[4], SpritePtr* sprite) const {
    // Without keys, `out` and `sprite` stay as the caller set them.
    if (keys.empty()) return;
    // The first key after `time`; the value comes from the segment that ends there.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Key& k) { return t < k.timeSec; });
    const bool held = property == AnimProperty::Active || property == AnimProperty::Sprite;
    // A key exactly at `time` counts as reached, so next - 1 is the last key at or before it. Held
    // properties take that key whole, since a flag or a sprite has no in-between value, and their
    // ease is not consulted.
    if (next == keys.begin() || next == keys.end() || held) {
        const Key& k = next == keys.begin() ? keys.front() : *(next - 1);
        std::copy(k.v, k.v + 4, out);
        if (sprite) *sprite = k.sprite;
        return;
    }
    const Key& a = *(next - 1);
    const Key& b = *next;
    float span = b.timeSec - a.timeSec;
    // The ease belongs to the key being approached. From 0 at 0 s to 1 at 0.3 s with Out, time
    // 0.15 is half the span, eased to 0.75, so out[0] becomes 0.75.
    float u = span > 0 ? applyEase(b.ease, (time - a.timeSec) / span) : 1.0f;
    for (int i = 0; i < 4; ++i) out[i] = a.v[i] + (b.v[i] - a.v[i]) * u;
}

namespace {

// A Graphic wins when the object has both components; with neither, the null makes Color and Alpha
// tracks do nothing.
Color* colorOf(GameObject& g) {
    if (auto* gr = g.getComponent<Graphic>()) return &gr->color;
    if (auto* sr = g.getComponent<SpriteRenderer>()) return &sr->color;
    return nullptr;
}

}  // namespace

void AnimationTrack::apply(GameObject& target, float time) const {
    float v[4] = {0, 0, 0, 0};
    SpritePtr sp;
    sample(time, v, &sp);
    Transform& t = target.transform();
    switch (property) {
        case AnimProperty::LocalPosition:
            t.localPosition = {v[0], v[1], v[2]};
            break;
        case AnimProperty::LocalScale:
            t.localScale = {v[0], v[1], v[2]};
            break;
        case AnimProperty::RotationZ:
            t.localRotationZ = v[0];
            break;
        case AnimProperty::RotationY:
            t.localRotationY = v[0];
            break;
        case AnimProperty::Color:
            if (Color* c = colorOf(target)) *c = {v[0], v[1], v[2], v[3]};
            break;
        case AnimProperty::Alpha:
            // Red, green and blue are left alone. A Color track applied later to the same object
            // overwrites this alpha too, so track order matters.
            if (Color* c = colorOf(target)) c->a = v[0];
            break;
        case AnimProperty::Active:
            target.setActive(v[0] != 0);
            break;
        case AnimProperty::Sprite:
            if (auto* img = target.getComponent<Image>())
                img->setSprite(sp);
            else if (auto* sr = target.getComponent<SpriteRenderer>())
                sr->sprite = sp;
            break;
    }
}

// The reference points into the tracks_ vector and may dangle after the next add, so each builder
// fills its track before returning.
AnimationTrack& AnimationClip::add(AnimProperty p, std::string path) {
    tracks_.push_back({});
    AnimationTrack& t = tracks_.back();
    t.property = p;
    t.path = std::move(path);
    return t;
}

namespace {
// Both the binary search in sample and length() rely on time order. The sort is stable so that
// keys sharing a time keep the order given, which allows a jump: 0 at 0 s, 1 at 0.3 s, then 5 at
// 0.3 s ramps up to 1 and holds 5 from 0.3 s on.
void sortKeys(AnimationTrack& t) {
    std::stable_sort(t.keys.begin(), t.keys.end(),
                     [](const auto& a, const auto& b) { return a.timeSec < b.timeSec; });
}
}  // namespace

AnimationClip& AnimationClip::position(std::vector<Vec3Key> keys, std::string path) {
    auto& t = add(AnimProperty::LocalPosition, std::move(path));
    for (auto& k : keys)
        t.keys.push_back({k.timeSec, {k.value.x, k.value.y, k.value.z, 0}, k.ease, {}});
    sortKeys(t);
    return *this;
}

AnimationClip& AnimationClip::scale(std::vector<Vec3Key> keys, std::string path) {
    auto& t = add(AnimProperty::LocalScale, std::move(path));
    for (auto& k : keys)
        t.keys.push_back({k.timeSec, {k.value.x, k.value.y, k.value.z, 0}, k.ease, {}});
    sortKeys(t);
    return *this;
}

AnimationClip& AnimationClip::rotationZ(std::vector<FloatKey> keys, std::string path) {
    auto& t = add(AnimProperty::RotationZ, std::move(path));
    for (auto& k : keys) t.keys.push_back({k.timeSec, {k.value, 0, 0, 0}, k.ease, {}});
    sortKeys(t);
    return *this;
}

AnimationClip& AnimationClip::rotationY(std::vector<FloatKey> keys, std::string path) {
    auto& t = add(AnimProperty::RotationY, std::move(path));
    for (auto& k : keys) t.keys.push_back({k.timeSec, {k.value, 0, 0, 0}, k.ease, {}});
    sortKeys(t);
    return *this;
}

AnimationClip& AnimationClip::color(std::vector<ColorKey> keys, std::string path) {
    auto& t = add(AnimProperty::Color, std::move(path));
    for (auto& k : keys)
        t.keys.push_back({k.timeSec, {k.value.r, k.value.g, k.value.b, k.value.a}, k.ease, {}});
    sortKeys(t);
    return *this;
}

AnimationClip& AnimationClip::alpha(std::vector<FloatKey> keys, std::string path) {
    auto& t = add(AnimProperty::Alpha, std::move(path));
    for (auto& k : keys) t.keys.push_back({k.timeSec, {k.value, 0, 0, 0}, k.ease, {}});
    sortKeys(t);
    return *this;
}

AnimationClip& AnimationClip::active(std::vector<BoolKey> keys, std::string path) {
    auto& t = add(AnimProperty::Active, std::move(path));
    // The flag travels as 1 or 0 in the first float, and apply turns any nonzero value back into
    // true.
    for (auto& k : keys)
        t.keys.push_back({k.timeSec, {k.value ? 1.0f : 0.0f, 0, 0, 0}, Ease::Step, {}});
    sortKeys(t);
    return *this;
}

AnimationClip& AnimationClip::sprite(std::vector<SpriteKey> keys, std::string path) {
    auto& t = add(AnimProperty::Sprite, std::move(path));
    for (auto& k : keys) t.keys.push_back({k.timeSec, {0, 0, 0, 0}, Ease::Step, k.value});
    sortKeys(t);
    return *this;
}

float AnimationClip::length() const {
    // A zero or negative set length falls through to the keys.
    if (length_ > 0) return length_;
    float end = 0;
    for (auto& t : tracks_)
        if (!t.keys.empty()) end = std::max(end, t.keys.back().timeSec);
    // Tracks ending at 0.3 s and 0.15 s give 0.3; a clip without keys gives 0.
    return end;
}

}  // namespace engine
