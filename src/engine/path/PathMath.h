#pragma once
// Vector helpers private to the path library.
#include <cmath>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace pellix::engine::path_detail {

// Unit vector, or zero for a zero vector. Unlike Vector3::normalized() it keeps directions of
// very short vectors (tangents are lerped between vertices and may shrink).
inline Vector3 Normalized(Vector3 v) {
    const float m = v.magnitude();
    return m > 1e-12f ? v / m : Vector3{};
}

// The rotation that turns +z onto `forward` and +y as close as possible onto `up`; identity for a
// zero forward.
inline Quaternion LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = Normalized(forward);
    if (f.sqrMagnitude() == 0.0f) return Quaternion::identity();
    Vector3 r = Normalized(Vector3::Cross(up, f));
    if (r.sqrMagnitude() == 0.0f) {
        // up parallel to forward: any right axis perpendicular to forward will do
        r = Normalized(Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::up() : Vector3::right(), f));
    }
    const Vector3 u = Vector3::Cross(f, r);
    // rotation matrix with columns r, u, f
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        return {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    }
    if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        return {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        return {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    return {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
}

}  // namespace pellix::engine::path_detail
