#pragma once
// Keyframe clips: a length, looping or not, and tracks that move an object or one of its
// children (by path) over time. Scene builders declare them in a few lines:
//
//   AnimationClip pop(0.3f);
//   pop.scale({{0, {0, 0, 1}}, {0.3f, {1, 1, 1}, Ease::OutBack}});
//   pop.alpha({{0, 0}, {0.15f, 1}}, "label");
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/sprite.h"

namespace engine {

class GameObject;

/// How a value travels from the previous key to this one.
enum class Ease {
    Linear,
    In,       ///< slow start (quadratic)
    Out,      ///< slow end (quadratic)
    InOut,    ///< slow start and end (quadratic)
    OutBack,  ///< overshoots the target a little and settles: pops
    Step      ///< holds the previous value, jumps at the key
};

/// `t` in 0..1 through `ease` (OutBack goes above 1 on the way).
float applyEase(Ease ease, float t);

/// What a track writes.
enum class AnimProperty {
    LocalPosition,  ///< Transform::localPosition (x, y, z)
    LocalScale,     ///< Transform::localScale (x, y, z)
    RotationZ,      ///< Transform::localRotationZ, degrees
    RotationY,      ///< Transform::localRotationY, degrees
    Color,          ///< colour of the target's Image, Text or SpriteRenderer
    Alpha,          ///< only the alpha of that colour
    Active,         ///< the target object's active flag (held until the next key)
    Sprite          ///< the sprite of the target's Image or SpriteRenderer (held)
};

struct Vec3Key {
    float timeSec;
    Vec3 value;
    Ease ease = Ease::Linear;
};
struct FloatKey {
    float timeSec;
    float value;
    Ease ease = Ease::Linear;
};
struct ColorKey {
    float timeSec;
    Color value;
    Ease ease = Ease::Linear;
};
struct BoolKey {
    float timeSec;
    bool value;
};
struct SpriteKey {
    float timeSec;
    SpritePtr value;
};

/// One property of one object over time. Keys are kept sorted by time.
struct AnimationTrack {
    struct Key {
        float timeSec = 0;
        float v[4] = {0, 0, 0, 0};
        Ease ease = Ease::Linear;
        SpritePtr sprite;
    };
    /// Child path below the animated object ("" for the object itself, "a/b" for a grandchild).
    std::string path;
    AnimProperty property = AnimProperty::LocalPosition;
    std::vector<Key> keys;

    /// The value at `timeSec` into `out` (4 floats); before the first key the first value,
    /// after the last the last.
    void sample(float timeSec, float out[4], SpritePtr* sprite = nullptr) const;
    /// Writes the value at `timeSec` into `target`.
    void apply(GameObject& target, float timeSec) const;
};

class AnimationClip {
  public:
    /// `lengthSec` 0: the time of the last key.
    explicit AnimationClip(float lengthSec = 0, bool loop = false)
        : length_(lengthSec), loop_(loop) {}

    AnimationClip& position(std::vector<Vec3Key> keys, std::string path = "");
    AnimationClip& scale(std::vector<Vec3Key> keys, std::string path = "");
    AnimationClip& rotationZ(std::vector<FloatKey> keys, std::string path = "");
    AnimationClip& rotationY(std::vector<FloatKey> keys, std::string path = "");
    AnimationClip& color(std::vector<ColorKey> keys, std::string path = "");
    AnimationClip& alpha(std::vector<FloatKey> keys, std::string path = "");
    AnimationClip& active(std::vector<BoolKey> keys, std::string path = "");
    AnimationClip& sprite(std::vector<SpriteKey> keys, std::string path = "");
    AnimationClip& setLoop(bool loop) {
        loop_ = loop;
        return *this;
    }

    /// Seconds; the set length, else the time of the last key of any track.
    float length() const;
    bool loop() const { return loop_; }
    const std::vector<AnimationTrack>& tracks() const { return tracks_; }

  private:
    AnimationTrack& add(AnimProperty p, std::string path);
    float length_;
    bool loop_;
    std::vector<AnimationTrack> tracks_;
};

}  // namespace engine
