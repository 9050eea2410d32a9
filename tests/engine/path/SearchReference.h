#pragma once
// The point-at-distance look-up as a plain binary search over the cumulative lengths, written
// from the public vertex data: the reference the arc-length table must match to the bit.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Random.h"

#include "engine/path/PathMath.h"
#include "engine/path/VertexPath.h"

namespace pellix::engine::testing {

inline float ResolveBySearchRules(const VertexPath& vp, float d, EndOfPathInstruction end) {
    const float length = vp.Length();
    if (std::isnan(d) || !(length > 0.0f)) return 0.0f;
    if (end == EndOfPathInstruction::Stop) return std::clamp(d, 0.0f, length);
    if (std::isinf(d)) return 0.0f;
    if (d < 0.0f || d > length) {
        d = std::fmod(d, length);
        if (d < 0.0f) d += length;
    }
    return std::clamp(d, 0.0f, length);
}

struct SearchHit {
    size_t edge;
    float t;
};

// Edge and fraction along it for a distance already resolved by the end rules.
inline SearchHit EdgeBySearch(const VertexPath& vp, float d) {
    const auto cum = vp.CumulativeLengthAtEachVertex();
    const int n = static_cast<int>(cum.size());
    const auto it = std::upper_bound(cum.begin(), cum.end(), d);
    const auto a =
        static_cast<size_t>(std::clamp(static_cast<int>(it - cum.begin()) - 1, 0, n - 2));
    const float edge = cum[a + 1] - cum[a];
    const float t = edge > 0.0f ? std::clamp((d - cum[a]) / edge, 0.0f, 1.0f) : 0.0f;
    return {a, t};
}

inline Vector3 PointBySearch(const VertexPath& vp, float d, EndOfPathInstruction end) {
    const auto points = vp.Points();
    if (points.empty()) return {};
    d = ResolveBySearchRules(vp, d, end);
    if (points.size() < 2) return points[0];
    const SearchHit h = EdgeBySearch(vp, d);
    return Vector3::LerpUnclamped(points[h.edge], points[h.edge + 1], h.t);
}

inline Vector3 DirectionBySearch(const VertexPath& vp, float d, EndOfPathInstruction end) {
    const auto tangents = vp.Tangents();
    if (tangents.empty()) return {};
    d = ResolveBySearchRules(vp, d, end);
    if (tangents.size() < 2) return tangents[0];
    const SearchHit h = EdgeBySearch(vp, d);
    const Vector3 dir = path_detail::Normalized(
        Vector3::LerpUnclamped(tangents[h.edge], tangents[h.edge + 1], h.t));
    return dir.sqrMagnitude() > 0.0f ? dir : tangents[h.edge];
}

// Distances that probe every way a look-up can go wrong: exactly on each vertex and one float to
// either side of it, halfway along each edge, the ends, beyond both ends and far beyond, exact
// multiples of the length, infinities, not-a-number, and random ones over three lengths.
inline std::vector<float> ProbeDistances(const VertexPath& vp, uint64_t seed, int randomCount) {
    const float length = vp.Length();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> d = {0.0f,
                            -0.0f,
                            length,
                            -length,
                            2.0f * length,
                            -3.0f * length,
                            length + 0.5f,
                            -0.5f,
                            -1e-30f,
                            1e7f,
                            -1e7f,
                            inf,
                            -inf,
                            std::nanf(""),
                            std::nextafter(length, inf),
                            std::nextafter(length, 0.0f)};
    const auto cum = vp.CumulativeLengthAtEachVertex();
    for (size_t i = 0; i < cum.size(); ++i) {
        d.push_back(cum[i]);
        d.push_back(std::nextafter(cum[i], -inf));
        d.push_back(std::nextafter(cum[i], inf));
        d.push_back(-cum[i]);
        d.push_back(cum[i] + length);
        if (i + 1 < cum.size()) d.push_back(0.5f * (cum[i] + cum[i + 1]));
    }
    RandomGenerator rng(seed);
    for (int i = 0; i < randomCount; ++i)
        d.push_back(rng.Range(-length, 2.0f * length));
    return d;
}

inline bool SameBits(Vector3 a, Vector3 b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

}  // namespace pellix::engine::testing
