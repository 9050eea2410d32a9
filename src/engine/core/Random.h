#pragma once
// Deterministic random numbers. The same seed gives the same sequence on every platform and
// library version (PCG32, no standard-library distributions).
//   integers: uniform in [min, max), max excluded; min when max <= min
//   floats:   uniform in [min, max], both ends reachable
#include <cstdint>
#include <optional>

namespace pellix::engine {

class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }

    void Seed(uint64_t seed);
    // Seeds one of 2^63 independent streams (the PCG32 reference's initstate / initseq).
    void Seed(uint64_t seed, uint64_t stream);
    uint32_t NextUInt();
    uint64_t NextUInt64();

    int Range(int min, int max);
    float Range(float min, float max);
    // Uniform in [0, 1], both ends included.
    float value();

    // The steps from one raw 64-bit draw to a float in [0, 1] (2^24 + 1 evenly spaced values);
    // nullopt when the draw is one of the few rejected to keep the result exactly uniform.
    static std::optional<float> UnitFromDraw(uint64_t draw);
    // min + (max - min) * unit, with unit 0 giving exactly min and 1 exactly max.
    static float RangeFromUnit(float min, float max, float unit);

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

// The process-wide generator the game draws from. Tests seed it with Random::InitState.
struct Random {
    static RandomGenerator& generator();
    static void InitState(uint64_t seed) { generator().Seed(seed); }
    static int Range(int min, int max) { return generator().Range(min, max); }
    static float Range(float min, float max) { return generator().Range(min, max); }
    static float value() { return generator().value(); }
};

}  // namespace pellix::engine
