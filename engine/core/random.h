#pragma once
// The one random number generator of the engine: every random choice of the game goes through
// it, so `--seed N` makes a scripted run repeatable.
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace engine {

class Random {
  public:
    /// Reseeds the generator (the program does it once from --seed or the clock).
    static void seed(uint64_t s);
    /// Uniform integer in [a, b); returns a when b <= a.
    static int range(int a, int b);
    /// Uniform float in [a, b].
    static float range(float a, float b);
    /// Uniform float in [0, 1].
    static float value();
    /// Fisher-Yates shuffle of the whole vector.
    template <class T>
    static void shuffle(std::vector<T>& v) {
        for (size_t i = v.size(); i > 1; --i) {
            size_t j = size_t(range(0, int(i)));
            std::swap(v[i - 1], v[j]);
        }
    }
    static std::mt19937_64& generator();
};

}  // namespace engine
