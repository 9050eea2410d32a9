#pragma once
// Vector helpers private to the path library.
#include <cmath>

#include "engine/core/Vector3.h"

namespace pellix::engine::path_detail {

// Unit vector, or zero for a zero vector. Unlike Vector3::normalized() it keeps directions of
// very short vectors (tangents are lerped between vertices and may shrink).
inline Vector3 Normalized(Vector3 v) {
    const float m = v.magnitude();
    return m > 1e-12f ? v / m : Vector3{};
}

}  // namespace pellix::engine::path_detail
