// A seeded pseudo-random generator with the engine's range conventions.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    explicit Random(uint64_t seed = 5489u) : gen_(seed) {}
    void seed(uint64_t s) { gen_.seed(s); }

    // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
        return d(gen_);
    }
    // Float in [minInclusive, maxInclusive].
    float range(float minInclusive, float maxInclusive) {
        if (maxInclusive <= minInclusive) return minInclusive;
        std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
        return d(gen_);
    }
    // Float in [0, 1].
    float value() { return range(0.0f, 1.0f); }

    std::mt19937_64& engine() { return gen_; }

    // The generator game code uses unless it was handed its own.
    static Random& shared() {
        static Random r(20210101u);
        return r;
    }

  private:
    std::mt19937_64 gen_;
};

}  // namespace engine
