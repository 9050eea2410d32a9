/*
 * Holds the out-of-line geometry of the 2-D and 3-D vectors. Both Angle methods feed their dot
 * product and squared lengths to AngleFromDot, and the signed versions add a sign taken from the
 * cross product.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace pellix::engine {
namespace {

// Below this product of squared lengths a vector pair has no meaningful angle.
constexpr float kAngleEpsilon = 1e-15f;

float AngleFromDot(float dot, float sqrProduct) {
    if (sqrProduct < kAngleEpsilon) return 0.0f;
    float denominator = static_cast<float>(std::sqrt(static_cast<double>(sqrProduct)));
    // Rounding can take the cosine of parallel vectors just past 1, where acos gives NaN.
    float c = std::clamp(dot / denominator, -1.0f, 1.0f);
    return std::acos(c) * Mathf::Rad2Deg;
}

}  // namespace

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
    Vector2 d = target - current;
    float sqd = d.sqrMagnitude();
    // Returning early on zero distance avoids dividing by it. A negative maxDelta must skip the
    // squared test, and then moves away from the target. From (0, 0) to (3, 4) with maxDelta 2 the
    // result is (1.2, 1.6).
    if (sqd == 0.0f || (maxDelta >= 0.0f && sqd <= maxDelta * maxDelta)) return target;
    float dist = std::sqrt(sqd);
    return current + d / dist * maxDelta;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
    return AngleFromDot(Dot(from, to), from.sqrMagnitude() * to.sqrMagnitude());
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
    float a = Angle(from, to);
    // Up to right gives a cross term of -1, so -90; exactly opposite vectors give +180.
    return (from.x * to.y - from.y * to.x) < 0.0f ? -a : a;
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    Vector3 d = target - current;
    float sqd = d.sqrMagnitude();
    if (sqd == 0.0f || (maxDelta >= 0.0f && sqd <= maxDelta * maxDelta)) return target;
    float dist = std::sqrt(sqd);
    return current + d / dist * maxDelta;
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    return AngleFromDot(Dot(from, to), from.sqrMagnitude() * to.sqrMagnitude());
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float a = Angle(from, to);
    return Dot(axis, Cross(from, to)) < 0.0f ? -a : a;
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    float sqr = onNormal.sqrMagnitude();
    if (sqr < 1e-30f) return zero();
    // Dividing by the squared length lets onNormal have a length other than 1: (3, 4, 0) onto (2,
    // 0, 0) scales by 6 / 4 and gives (3, 0, 0).
    return onNormal * (Dot(v, onNormal) / sqr);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    // A near-zero normal projects to zero, so v comes back unchanged.
    return v - Project(v, planeNormal);
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    float sqr = v.sqrMagnitude();
    // A zero vector leaves here, before the division by its length.
    if (sqr <= maxLength * maxLength) return v;
    return v / std::sqrt(sqr) * maxLength;
}

// Works per component, so the result may equal neither input.
Vector3 Vector3::Min(const Vector3& a, const Vector3& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

Vector3 Vector3::Max(const Vector3& a, const Vector3& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

}  // namespace pellix::engine
