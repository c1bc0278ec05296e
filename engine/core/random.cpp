#include "engine/core/random.h"

namespace engine {

std::mt19937_64& Random::generator() {
    static std::mt19937_64 gen(12345);
    return gen;
}

void Random::seed(uint64_t s) {
    generator().seed(s);
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    // Own mapping rather than std::uniform_int_distribution, whose output differs between
    // standard libraries: a seed must give the same game everywhere.
    uint64_t span = uint64_t(int64_t(b) - int64_t(a));
    return int(int64_t(a) + int64_t(generator()() % span));
}

float Random::value() {
    return float(double(generator()() >> 11) * (1.0 / 9007199254740991.0));
}

float Random::range(float a, float b) {
    return a + (b - a) * value();
}

}  // namespace engine
