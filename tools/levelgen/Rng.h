#pragma once
// The generator's random numbers. Built on the 64-bit Mersenne twister, whose output sequence the
// C++ standard fixes, with our own mapping to ranges (the standard library's distributions differ
// between implementations), so a seed gives the same levels on every machine.
#include <cstdint>
#include <random>

namespace pellix::levelgen {

class Rng {
public:
    explicit Rng(uint64_t seed) : engine(seed) {}
    // Uniform in [lo, hi].
    double Uniform(double lo, double hi) {
        const double unit = static_cast<double>(engine() >> 11) * (1.0 / 9007199254740992.0);
        return lo + (hi - lo) * unit;
    }
    // Uniform integer in [lo, hi], both ends included.
    int Int(int lo, int hi) {
        const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
        return lo + static_cast<int>(engine() % span);
    }
    bool Chance(double p) { return Uniform(0.0, 1.0) < p; }

    // A seed of its own for each level, so regenerating or reshaping one level leaves the others.
    static uint64_t Mix(uint64_t seed, uint64_t salt) {
        uint64_t z = seed + 0x9E3779B97F4A7C15ull * (salt + 1);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    std::mt19937_64 engine;
};

}  // namespace pellix::levelgen
