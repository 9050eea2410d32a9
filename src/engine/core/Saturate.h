#pragma once
// Integer arithmetic that stops at the ends of the 32-bit range instead of wrapping: scores,
// coins and prices built from designer numbers must never turn negative by overflow.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace pellix::engine {

constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

constexpr int32_t SaturateToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, kInt32Min, kInt32Max));
}

constexpr int32_t SaturatingAdd(int32_t a, int64_t b) {
    // b is clamped first so that the sum itself cannot overflow 64 bits.
    return SaturateToInt32(static_cast<int64_t>(a) +
                           std::clamp<int64_t>(b, -(int64_t{1} << 40), int64_t{1} << 40));
}

constexpr int32_t SaturatingMul(int32_t a, int32_t b) {
    return SaturateToInt32(static_cast<int64_t>(a) * static_cast<int64_t>(b));
}

// A float or double taken to an integer, truncated toward zero; out of range (or NaN) saturates
// instead of being undefined.
inline int32_t SaturatingTrunc(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(kInt32Max)) return kInt32Max;
    if (v <= static_cast<double>(kInt32Min)) return kInt32Min;
    return static_cast<int32_t>(v);
}

}  // namespace pellix::engine
