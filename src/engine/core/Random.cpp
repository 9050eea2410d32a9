#include "engine/core/Random.h"

#include <algorithm>

namespace pellix::engine {
namespace {

constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kStream = 0xda3e39cb94b95bdbULL;
// Float draws take one of 2^24 + 1 evenly spaced values in [0, 1]: every step is exact in single
// precision and both ends occur.
constexpr uint64_t kUnitSteps = (uint64_t{1} << 24) + 1;

}  // namespace

void RandomGenerator::Seed(uint64_t seed) {
    Seed(seed, kStream);
}

void RandomGenerator::Seed(uint64_t seed, uint64_t stream) {
    // The reference PCG32 seeding sequence.
    state_ = 0;
    inc_ = (stream << 1u) | 1u;
    NextUInt();
    state_ += seed;
    NextUInt();
}

uint32_t RandomGenerator::NextUInt() {
    uint64_t old = state_;
    state_ = old * kMultiplier + inc_;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31u));
}

uint64_t RandomGenerator::NextUInt64() {
    uint64_t hi = NextUInt();
    return (hi << 32) | NextUInt();
}

int RandomGenerator::Range(int min, int max) {
    if (max <= min) return min;
    // Unbiased multiply-and-reject (Lemire): the span fits 32 bits for any int pair.
    auto span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    uint64_t m = uint64_t{NextUInt()} * span;
    auto low = static_cast<uint32_t>(m);
    if (low < span) {
        uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = uint64_t{NextUInt()} * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(min + static_cast<int64_t>(m >> 32));
}

std::optional<float> RandomGenerator::UnitFromDraw(uint64_t draw) {
    unsigned __int128 m = static_cast<unsigned __int128>(draw) * kUnitSteps;
    auto low = static_cast<uint64_t>(m);
    // 2^64 mod kUnitSteps: the draws below it would make the low values one count too likely.
    constexpr uint64_t threshold = (0 - kUnitSteps) % kUnitSteps;
    if (low < threshold) return std::nullopt;
    auto step = static_cast<uint64_t>(m >> 64);
    return static_cast<float>(step) / static_cast<float>(kUnitSteps - 1);
}

float RandomGenerator::RangeFromUnit(float min, float max, float unit) {
    if (unit <= 0.0f) return min;
    if (unit >= 1.0f) return max;
    float v = min + (max - min) * unit;
    return std::clamp(v, std::min(min, max), std::max(min, max));
}

float RandomGenerator::value() {
    for (;;) {
        if (auto u = UnitFromDraw(NextUInt64())) return *u;
    }
}

float RandomGenerator::Range(float min, float max) {
    return RangeFromUnit(min, max, value());
}

RandomGenerator& Random::generator() {
    static RandomGenerator instance;
    return instance;
}

}  // namespace pellix::engine
