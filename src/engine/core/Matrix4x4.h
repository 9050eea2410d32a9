#pragma once
// 4x4 matrix, column-major (m[col * 4 + row]), acting on column vectors: p' = M * p.
#include <array>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace pellix::engine {

struct Matrix4x4 {
    std::array<float, 16> m{};

    static Matrix4x4 identity();
    static Matrix4x4 Translate(const Vector3& t);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(const Vector3& s);
    // Translation * rotation * scale.
    static Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
    // Orthographic projection to clip space [-1, 1]^3 (OpenGL convention).
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar);

    float& operator()(int row, int col) { return m[col * 4 + row]; }
    float operator()(int row, int col) const { return m[col * 4 + row]; }

    Matrix4x4 operator*(const Matrix4x4& o) const;
    // Full projective transform (divides by w).
    Vector3 MultiplyPoint(const Vector3& p) const;
    // Affine transform (ignores the projective row).
    Vector3 MultiplyPoint3x4(const Vector3& p) const;
    Vector3 MultiplyVector(const Vector3& v) const;
    // General inverse; identity when the matrix is singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
};

}  // namespace pellix::engine
