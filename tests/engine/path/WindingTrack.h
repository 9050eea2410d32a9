#pragma once
// A board-like track for tests and benchmarks: 30 cubic segments spiralling inwards (eight
// segments a turn, radius 12 down to 3), so it winds a lot but never crosses itself.
#include <cmath>
#include <vector>

#include "engine/path/BezierPath.h"

namespace pellix::engine::testing {

inline BezierPath MakeWindingTrack(int segments = 30) {
    constexpr float kPi = 3.14159265f;
    constexpr float kStep = kPi / 4.0f;
    // control distance that makes a cubic follow a circular arc of angle kStep
    const float handle = 4.0f / 3.0f * std::tan(kStep / 4.0f);
    auto radius = [](int i) { return 12.0f - 0.3f * static_cast<float>(i); };
    auto anchor = [&](int i) {
        const float a = kStep * static_cast<float>(i);
        return Vector3{radius(i) * std::cos(a), 0.0f, radius(i) * std::sin(a)};
    };
    auto tangent = [&](int i) {
        const float a = kStep * static_cast<float>(i);
        return Vector3{-std::sin(a), 0.0f, std::cos(a)} * (handle * radius(i));
    };
    std::vector<Vector3> points;
    for (int i = 0; i <= segments; ++i) {
        if (i > 0) points.push_back(anchor(i) - tangent(i));
        points.push_back(anchor(i));
        if (i < segments) points.push_back(anchor(i) + tangent(i));
    }
    return BezierPath(points);
}

}  // namespace pellix::engine::testing
