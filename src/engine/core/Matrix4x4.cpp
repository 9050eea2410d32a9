/*
 * Builds transforms and applies, combines and inverts them. Elements go through the (row, column)
 * accessor, so the storage layout stays out of the arithmetic. A new matrix starts as all zeros,
 * and the builders therefore set only the elements that differ.
 */
#include "engine/core/Matrix4x4.h"

#include <cmath>

namespace pellix::engine {

Matrix4x4 Matrix4x4::identity() {
    Matrix4x4 r;
    r(0, 0) = r(1, 1) = r(2, 2) = r(3, 3) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& t) {
    Matrix4x4 r = identity();
    r(0, 3) = t.x;
    r(1, 3) = t.y;
    r(2, 3) = t.z;
    return r;
}

// Reuses TRS with no offset and unit scale, so the rotation convention lives in one place.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    return TRS(Vector3::zero(), q, Vector3::one());
}

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
    Matrix4x4 r;
    r(0, 0) = s.x;
    r(1, 1) = s.y;
    r(2, 2) = s.z;
    r(3, 3) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
    // Columns are the rotated, scaled basis vectors.
    Vector3 cx = q * Vector3(s.x, 0, 0);
    Vector3 cy = q * Vector3(0, s.y, 0);
    Vector3 cz = q * Vector3(0, 0, s.z);
    Matrix4x4 r;
    r(0, 0) = cx.x, r(1, 0) = cx.y, r(2, 0) = cx.z;
    r(0, 1) = cy.x, r(1, 1) = cy.y, r(2, 1) = cy.z;
    r(0, 2) = cz.x, r(1, 2) = cz.y, r(2, 2) = cz.z;
    r(0, 3) = t.x, r(1, 3) = t.y, r(2, 3) = t.z;
    // The rest of the bottom row stays zero, which keeps w at 1 and makes MultiplyPoint3x4
    // sufficient for such a matrix.
    r(3, 3) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar) {
    Matrix4x4 r = identity();
    // Each pair of bounds must differ, since their differences are divisors. With left 0 and right
    // 800, x = 0 maps to -1 and x = 800 to 1.
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    // The minus sign makes the view look down negative z: z = -zNear maps to -1 and z = -zFar to
    // 1.
    r(2, 2) = -2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

// The product applies the right-hand matrix first: (A * B) * p equals A * (B * p). Sums go to a
// separate result because both operands are still being read.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += (*this)(row, k) * o(k, col);
            r(row, col) = s;
        }
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    const auto& a = *this;
    float x = a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3);
    float y = a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3);
    float z = a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3);
    float w = a(3, 0) * p.x + a(3, 1) * p.y + a(3, 2) * p.z + a(3, 3);
    // A point with w = 0 has no finite position, so the undivided coordinates are returned instead
    // of infinities.
    if (w == 0.0f) return {x, y, z};
    return {x / w, y / w, z / w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    const auto& a = *this;
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

// Leaves out the translation column, so a direction or offset is rotated and scaled but not moved.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    const auto& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r(row, col) = (*this)(col, row);
    return r;
}

Matrix4x4 Matrix4x4::inverse() const {
    // Gauss-Jordan with partial pivoting, in double for headroom.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The left half holds the matrix and the right half the identity; row steps that turn
            // the left into the identity turn the right into the inverse.
            a[r][c] = (*this)(r, c);
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        // Takes the largest remaining entry in the column to limit rounding error. A quarter turn
        // about z has 0 at the top left, so it needs the row swap even to start.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // The threshold is absolute, so a matrix with extremely small scale counts as singular
        // too.
        if (std::fabs(a[pivot][col]) < 1e-12) return identity();
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        double inv = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            // Clears this column in the rows above as well as below, so no back-substitution is
            // needed afterwards.
            double f = a[r][col];
            if (f == 0.0) continue;
            for (int c = 0; c < 8; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    Matrix4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out(r, c) = static_cast<float>(a[r][c + 4]);
    return out;
}

}  // namespace pellix::engine
