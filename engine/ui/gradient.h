#pragma once
// A colour gradient: colour keys at times 0..1, blended linearly between neighbours.
#include <initializer_list>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Gradient {
  public:
    struct Key {
        float time = 0;  ///< 0..1
        Color color;
    };

    Gradient() = default;
    /// Keys in any order (sorted by time).
    Gradient(std::initializer_list<Key> keys);

    void addKey(float time, Color color);
    void clear() { keys_.clear(); }
    const std::vector<Key>& keys() const { return keys_; }

    /// The colour at `t` (clamped to 0..1): the first key's colour before it, the last's after
    /// it, linear blends between. White with no keys.
    Color evaluate(float t) const;

  private:
    std::vector<Key> keys_;
};

}  // namespace engine
