/*
 * Evaluates keyframed curves with cubic Hermite interpolation and builds the named presets. The
 * constructor sorts the keys and AddKey inserts in place, because Evaluate finds its segment by
 * binary search and relies on that order.
 */
#include "engine/ui/Curve.h"

#include <algorithm>
#include <cmath>

namespace pellix::engine {

Curve::Curve(std::initializer_list<Keyframe> keys) : Curve(std::vector<Keyframe>(keys)) {}

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // The stable sort keeps keys with equal times in the order given; AddKey likewise inserts
    // after its equals.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void Curve::AddKey(Keyframe key) {
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    keys_.insert(at, key);
}

float Curve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    // NaN would fail both range checks below and leave the search at end(), which must not be
    // dereferenced.
    if (std::isnan(t)) t = 0;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // t now lies strictly between the first and last times, so hi has a key before it and a.time
    // <= t < b.time.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float x, const Keyframe& k) { return x < k.time; });
    const Keyframe& b = *hi;
    const Keyframe& a = *(hi - 1);
    const float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    // Tangents are slopes per unit of time while s runs from 0 to 1 across the segment, so they
    // are scaled by dt below. SmoothInOut at 0.25 gives 0.15625.
    const float s = (t - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

Curve Curve::Linear() {
    return Curve{{0, 0, 1, 1}, {1, 1, 1, 1}};
}

Curve Curve::SmoothInOut() {
    return Curve{{0, 0, 0, 0}, {1, 1, 0, 0}};
}

// Works out as 2t - t * t, so it is already at 0.75 halfway.
Curve Curve::SmoothOut() {
    return Curve{{0, 0, 2, 2}, {1, 1, 0, 0}};
}

Curve Curve::EaseOutBack() {
    return Curve{{0, 0, 3.2f, 3.2f}, {0.65f, 1.1f, 0, 0}, {1, 1, 0, 0}};
}

Curve Curve::PopIn() {
    return Curve{{0, 0, 4, 4}, {0.45f, 1.15f, 0, 0}, {0.72f, 0.96f, 0, 0}, {1, 1, 0, 0}};
}

Curve Curve::Bump() {
    return Curve{{0, 0, 5, 5}, {0.4f, 1.3f, 0, 0}, {1, 1, 0, 0}};
}

Curve Curve::BumpBack() {
    return Curve{{0, 1, 0, 0}, {0.35f, 1.1f, 0, 0}, {1, 1, 0, 0}};
}

Curve Curve::Gaussian() {
    return Curve{{0, 0, 0, 0},
                 {0.25f, 0.2f, 1.6f, 1.6f},
                 {0.5f, 1, 0, 0},
                 {0.75f, 0.2f, -1.6f, -1.6f},
                 {1, 0, 0, 0}};
}

Curve Curve::Wiggle() {
    return Curve{{0, 0, 8, 8}, {0.2f, 1, 0, 0}, {0.5f, -1, 0, 0}, {0.8f, 0.5f, 0, 0}, {1, 0, 0, 0}};
}

// The slope of 1.2 at 0.75 carries the value a little past 1.08, to about 1.093 at 0.875, before
// it drops to 1 and stops there.
Curve Curve::Smash() {
    return Curve{{0, 0, 0, 0}, {0.75f, 1.08f, 1.2f, 1.2f}, {1, 1, -0.5f, 0}};
}

Curve Curve::Preset(std::string_view name) {
    if (name == "linear") return Linear();
    if (name == "smoothInOut" || name == "smooth") return SmoothInOut();
    if (name == "smoothOut") return SmoothOut();
    if (name == "easeOutBack") return EaseOutBack();
    if (name == "popIn") return PopIn();
    if (name == "bump") return Bump();
    if (name == "bumpBack") return BumpBack();
    if (name == "gaussian") return Gaussian();
    if (name == "wiggle") return Wiggle();
    if (name == "smash") return Smash();
    return Linear();
}

}  // namespace pellix::engine
