/*
 * Pins down the conventions of the engine's math types with small hand-checkable values: clamping,
 * wrapping, rounding, the sign of angles, the order of rotations and the handling of degenerate
 * input. Results that go through roots or trigonometry are compared within a tolerance, mostly
 * through ExpectNear, while results that must land on a value are compared exactly. Several tests
 * check one operation against another, such as Euler against a product of AngleAxis turns, so a
 * changed convention in one of them shows up as a disagreement.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Color.h"
#include "engine/core/Mathf.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

using namespace pellix::engine;

namespace {

// The tolerance is absolute and applies per component, so callers comparing angles in degrees pass
// a wider one.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(Mathf, ScalarHelpers) {
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::Clamp(-1, 0, 3), 0);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, 2.0f), 4.0f);  // clamped
    EXPECT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 2.0f), 6.0f);
    EXPECT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
    // An empty range gives 0 instead of dividing by zero.
    EXPECT_EQ(Mathf::InverseLerp(2.0f, 2.0f, 3.0f), 0.0f);
    EXPECT_EQ(Mathf::MoveTowards(1.0f, 2.0f, 0.25f), 1.25f);
    EXPECT_EQ(Mathf::MoveTowards(1.0f, 2.0f, 5.0f), 2.0f);  // never overshoots
    // The step size is positive even when the target lies below; the direction comes from the
    // target.
    EXPECT_EQ(Mathf::MoveTowards(1.0f, -2.0f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(7.5f, 3.0f), 1.5f);
    // Negative input wraps up into the range, -0.5 + 3 = 2.5, where fmod would keep the minus
    // sign.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-0.5f, 3.0f), 2.5f);
    // The value rises to 2 and falls back over a period of 4, so 3.5 is on the way down: 4 - 3.5 =
    // 0.5.
    EXPECT_FLOAT_EQ(Mathf::PingPong(3.5f, 2.0f), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(1.5f, 2.0f), 1.5f);
    // 1e-7 is about one float step at 1, so this is the smallest difference that can occur there.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    // The turn takes the short way round: 10 - 350 = -340, and a full circle more is 20.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f);
    EXPECT_FLOAT_EQ(180.0f * Mathf::Deg2Rad, Mathf::PI);
    // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4; rounding halves up would
    // break the first.
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(3.5f), 4);
    EXPECT_EQ(Mathf::RoundToInt(-2.5f), -2);
    EXPECT_EQ(Mathf::Round(0.5f), 0.0f);
    // Floor goes towards minus infinity, whereas a plain cast to int would give 0.
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(0.2f), 1);
}

TEST(Vector3, Arithmetic) {
    Vector3 a(1, 2, 3), b(4, -5, 6);
    ExpectNear(a + b, {5, -3, 9});
    ExpectNear(a - b, {-3, 7, -3});
    ExpectNear(a * 2.0f, {2, 4, 6});
    ExpectNear(2.0f * a, {2, 4, 6});
    // Exact comparison is fine here, as small whole numbers have no rounding error in float.
    EXPECT_EQ(Vector3::Dot(a, b), 4 - 10 + 18);
    ExpectNear(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
    ExpectNear(Vector3::Cross(a, b), {2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4});
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).magnitude(), 5.0f);
    ExpectNear(Vector3(3, 4, 0).normalized(), {0.6f, 0.8f, 0});
    // A vector this short has no dependable direction, so normalising gives zero and not a unit
    // vector.
    ExpectNear(Vector3(1e-7f, 0, 0).normalized(), Vector3::zero());
    EXPECT_FLOAT_EQ(Vector3::Distance(a, b), (a - b).magnitude());
    ExpectNear(Vector3::Lerp(a, b, 0.5f), {2.5f, -1.5f, 4.5f});
    ExpectNear(Vector3::Lerp(a, b, 7.0f), b);
    // Only the part along the normal is removed, here the y of 2.
    ExpectNear(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::up()), {1, 0, 3});
}

TEST(Vector3, MoveTowardsLandsExactlyOnTarget) {
    Vector3 target(1.1f, 2.2f, -3.3f);
    Vector3 p = Vector3::zero();
    int steps = 0;
    // Exact comparison on purpose: the last step must return the target itself, or rounding could
    // keep the loop going until the cap of 100.
    while (!(p.x == target.x && p.y == target.y && p.z == target.z) && steps < 100) {
        p = Vector3::MoveTowards(p, target, 0.3f);
        ++steps;
    }
    EXPECT_LT(steps, 100);
    // The distance is about 4.116, and 4.116 / 0.3 is 13.7, so the fourteenth, shorter step
    // arrives.
    EXPECT_EQ(steps, static_cast<int>(std::ceil(target.magnitude() / 0.3f)));
    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 2.0f), {2, 0, 0});
}

TEST(Vector3, SignedAngleSignAndAxis) {
    struct Case {
        Vector3 from, to, axis;
        float expected;
    } cases[] = {
        {Vector3::forward(), Vector3::right(), Vector3::up(), 90.0f},
        {Vector3::right(), Vector3::forward(), Vector3::up(), -90.0f},
        {Vector3::forward(), Vector3::right(), Vector3::down(), -90.0f},
        {{1, 0, 1}, {1, 0, 0}, Vector3::up(), 45.0f},
        {{1, 0, 0}, {1, 0, 1}, Vector3::up(), -45.0f},
        // Antiparallel: the cross product is zero, which does not count as negative.
        {Vector3::right(), Vector3::left(), Vector3::up(), 180.0f},
        // The axis only picks the sign; the angle is the full 3-D one.
        {{1, 1, 0}, {0, 1, 1}, Vector3::up(), -60.0f},
        {{2, 0, 0}, {6, 0, 0}, Vector3::up(), 0.0f},
    };
    // The sign is that of the cross product of from and to along the axis. For (1, 1, 0) and (0,
    // 1, 1) the cosine is 1/2, giving 60 degrees, and the cross product (1, -1, 1) points against
    // up, giving -60.
    for (const auto& c : cases) {
        EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.expected, 1e-3f)
            << c.from.x << "," << c.from.y << "," << c.from.z;
    }
}

TEST(Vector3, AngleOfTinyVectorsIsZeroBelowThreshold) {
    // Product of squared lengths 1e-16 < 1e-15: no angle.
    EXPECT_EQ(Vector3::Angle({1e-8f, 0, 0}, {0, 0, 1}), 0.0f);
    // The signed form must share the threshold, or it would report -90 here.
    EXPECT_EQ(Vector3::SignedAngle({0, 0, 1}, {-1e-8f, 0, 0}, Vector3::up()), 0.0f);
    // Product 1e-14 is above it: the direction still counts.
    EXPECT_NEAR(Vector3::Angle({1e-7f, 0, 0}, {0, 0, 1}), 90.0f, 1e-3f);
    EXPECT_NEAR(Vector3::SignedAngle({0, 0, 1}, {-1e-7f, 0, 0}, Vector3::up()), -90.0f, 1e-3f);
    // Without the threshold this would divide zero by zero.
    EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::zero()), 0.0f);
    // Nearly parallel vectors whose normalised dot rounds past 1 must not give NaN.
    float a = Vector3::Angle({0.1f, 0.2f, 0.3f}, {0.3f, 0.6f, 0.9f});
    EXPECT_FALSE(std::isnan(a));
    // The tolerance is wide because acos is steep near 1: a dot product short by 6e-8 already
    // gives about 0.02 degrees.
    EXPECT_NEAR(a, 0.0f, 0.05f);
}

TEST(Vector2, AnglesAndMoves) {
    // In the plane, turning from +x to +y is positive.
    EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, 1}), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle({0, 1}, {1, 0}), -90.0f, 1e-4f);
    EXPECT_EQ(Vector2::Angle({1e-8f, 0}, {0, 1}), 0.0f);
    // The target is 5 away and the step is 10, so the move stops at the target.
    Vector2 m = Vector2::MoveTowards({0, 0}, {3, 4}, 10.0f);
    EXPECT_EQ(m.x, 3.0f);
    EXPECT_EQ(m.y, 4.0f);
    // A Vector2 converts to Vector3 implicitly, with z set to 0.
    Vector3 v = Vector2(1, 2);
    EXPECT_EQ(v.z, 0.0f);
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
    Quaternion e = Quaternion::Euler(30, 45, 60);
    // A product applies its right-hand factor first, so reading it from the right gives z, x, y.
    Quaternion composed = Quaternion::AngleAxis(45, Vector3::up()) *
                          Quaternion::AngleAxis(30, Vector3::right()) *
                          Quaternion::AngleAxis(60, Vector3::forward());
    EXPECT_TRUE(e == composed);
    // Single axes, by the left-handed engine convention (+y turns +z towards +x).
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
    // A positive pitch turns +z down, so looking down means a positive x angle.
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up());
    // Order matters: z first, then x: right -> up (z 90) -> forward (x 90).
    ExpectNear(Quaternion::Euler(90, 0, 90) * Vector3::right(), Vector3::forward());
}

TEST(Quaternion, EulerRoundTrip) {
    // These angles lie in 0 to 360 with the pitch less than 90 degrees from level, which makes the
    // three numbers unique; only then can they come back unchanged.
    const Vector3 angles[] = {{0, 0, 0},     {10, 20, 30}, {350, 10, 200},
                              {80, 190, 5},  {300, 0, 45}, {0, 359, 0},
                              {45, 90, 135}, {89, 1, 2},   {271, 5, 355}};
    for (const auto& a : angles) {
        Quaternion q = Quaternion::Euler(a);
        Vector3 back = q.eulerAngles();
        // Wider than the default, since these are degrees and pitches such as 89 and 271 sit close
        // to the poles, where the angles are less precise.
        ExpectNear(back, a, 2e-3f);
        EXPECT_TRUE(Quaternion::Euler(back) == q);
    }
    // Angles outside the canonical ranges give the same rotation back, not the same numbers.
    for (const Vector3& a : {Vector3(120, 30, 40), Vector3(-30, -60, 400), Vector3(90, 30, 20),
                             Vector3(270, 10, 80)}) {
        Quaternion q = Quaternion::Euler(a);
        Vector3 back = q.eulerAngles();
        // Comparing rotations is the only fair test here. A pitch of 120 is past the pole, so
        // (120, 30, 40) is the same rotation as (60, 210, 220); at 90 and 270 the y and z turns
        // share one axis and can't be told apart.
        EXPECT_TRUE(Quaternion::Euler(back) == q) << a.x << " " << a.y << " " << a.z;
        // Whatever angles went in, the ones read back lie from 0 up to but not including 360.
        for (float c : {back.x, back.y, back.z}) {
            EXPECT_GE(c, 0.0f);
            EXPECT_LT(c, 360.0f);
        }
    }
}

TEST(Quaternion, LookRotation) {
    ExpectNear(Quaternion::LookRotation(Vector3::right()) * Vector3::forward(), Vector3::right());
    // Turning to the side with the default up must not add any roll.
    ExpectNear(Quaternion::LookRotation(Vector3::right()) * Vector3::up(), Vector3::up());
    ExpectNear(Quaternion::LookRotation(Vector3::back()).eulerAngles(), {0, 180, 0}, 1e-3f);
    ExpectNear(Quaternion::LookRotation({1, 0, 1}).eulerAngles(), {0, 45, 0}, 1e-3f);
    // Looking down 45 degrees towards +z: pitch 45.
    ExpectNear(Quaternion::LookRotation({0, -1, 1}).eulerAngles(), {45, 0, 0}, 1e-3f);
    // A custom up: forward stays exact, up is the closest perpendicular.
    Quaternion q = Quaternion::LookRotation({0, 0, 2}, {1, 1, 0});
    ExpectNear(q * Vector3::forward(), Vector3::forward());
    // The given up is already perpendicular to forward, so it's kept whole and only scaled to
    // length 1.
    ExpectNear(q * Vector3::up(), Vector3(1, 1, 0).normalized());
    // Forward along up: still faces forward; zero forward: identity.
    ExpectNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
    // A zero vector gives no direction to face.
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::zero()) == Quaternion::identity());
}

TEST(Quaternion, RotationAlgebra) {
    Quaternion a = Quaternion::Euler(10, 70, -20);
    Quaternion b = Quaternion::AngleAxis(33, {1, 2, 3});
    Vector3 v(0.3f, -1.2f, 2.0f);
    // Multiplying rotations means applying b first and then a; swapping the factors would break
    // parent and child chains.
    ExpectNear((a * b) * v, a * (b * v));
    EXPECT_TRUE(Quaternion::Inverse(a) * a == Quaternion::identity());
    ExpectNear(Quaternion::Inverse(a) * (a * v), v);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f,
                1e-3f);
    ExpectNear(Quaternion::FromToRotation(Vector3::right(), Vector3::forward()) * Vector3::right(),
               Vector3::forward());
    // Opposite vectors have a zero cross product and so no axis of their own; some perpendicular
    // axis must still be found for the half turn.
    ExpectNear(Quaternion::FromToRotation(Vector3::right(), Vector3::left()) * Vector3::right(),
               Vector3::left());
    // With no axis to turn about, the angle is ignored.
    EXPECT_TRUE(Quaternion::AngleAxis(30, Vector3::zero()) == Quaternion::identity());
    float angle;
    Vector3 axis;
    // Both arguments are filled in by the call, and the axis comes back with length 1 although it
    // went in with length 2.
    Quaternion::AngleAxis(40, {0, 0, 2}).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 40.0f, 1e-3f);
    ExpectNear(axis, Vector3::forward());
}

TEST(Quaternion, SlerpAndRotateTowards) {
    Quaternion from = Quaternion::identity();
    Quaternion to = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(Quaternion::Slerp(from, to, 0.5f) == Quaternion::Euler(0, 45, 0));
    EXPECT_TRUE(Quaternion::Slerp(from, to, 2.0f) == to);  // clamped
    EXPECT_TRUE(Quaternion::Slerp(from, to, 0.0f) == from);
    // Shorter arc even when the target is given with the opposite sign.
    Quaternion neg{-to.x, -to.y, -to.z, -to.w};
    // A quaternion and its negation are the same rotation, but blending towards the negated one
    // without flipping its sign would miss the 45 degree midpoint.
    EXPECT_TRUE(Quaternion::Slerp(from, neg, 0.5f) == Quaternion::Euler(0, 45, 0));
    EXPECT_TRUE(Quaternion::RotateTowards(from, to, 30) == Quaternion::Euler(0, 30, 0));
    // The step is a limit in degrees: 300 exceeds the 90 that remain, so the result is the target.
    EXPECT_TRUE(Quaternion::RotateTowards(from, to, 300) == to);
}

TEST(Matrix4x4, TRSAndInverse) {
    // Unequal scales matter: they expose a wrong order of scale and rotation, and an inverse that
    // merely transposes the rotation.
    Vector3 t(1, 2, 3), s(2, 3, 4);
    Quaternion r = Quaternion::Euler(20, 40, 60);
    Matrix4x4 m = Matrix4x4::TRS(t, r, s);
    Vector3 p(0.5f, -1, 2);
    // A point is scaled, then rotated, then moved: p scales to (1, -3, 8) before r and t apply.
    ExpectNear(m.MultiplyPoint3x4(p), t + r * Vector3::Scale(s, p));
    // A vector is a direction, so the translation is left out.
    ExpectNear(m.MultiplyVector(p), r * Vector3::Scale(s, p));
    ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
    Matrix4x4 id = m * m.inverse();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(id(i, j), i == j ? 1.0f : 0.0f, 1e-5f);
    Matrix4x4 o = Matrix4x4::Ortho(-2, 2, -1, 1, 0.1f, 10);
    // The right, top, near corner maps to (1, 1, -1): the view looks along -z, so near 0.1 is at z
    // = -0.1, and depth starts at -1.
    ExpectNear(o.MultiplyPoint({2, 1, -0.1f}), {1, 1, -1});
}

TEST(Color, HexParsingAndLerp) {
    struct Case {
        const char* text;
        Color expected;
    } good[] = {
        {"#FF0000", {1, 0, 0, 1}},
        {"00ff0080", {0, 1, 0, 128 / 255.0f}},
        {"#fff", {1, 1, 1, 1}},
        {"#0000", {0, 0, 0, 0}},
        {"#336699", Color::FromBytes(0x33, 0x66, 0x99)},
    };
    for (const auto& c : good) {
        auto parsed = Color::FromHex(c.text);
        // ASSERT stops before an empty optional is dereferenced.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
    // Covers wrong lengths, a non-hex digit and blanks; "12 34 56" has eight characters, so its
    // length alone would pass.
    for (const char* bad : {"", "#", "#12345", "#GG0000", "12 34 56", "#123456789"})
        EXPECT_FALSE(Color::FromHex(bad).has_value()) << bad;
    // 0.5 * 255 is 127.5, which rounds to 128, hex 80; cutting it off would give 7F.
    EXPECT_EQ(Color(1, 0.5f, 0, 1).ToHex(), "FF8000FF");
    EXPECT_EQ(Color(2, -1, 0, 1).ToHex(), "FF0000FF");  // clamped
    // Alpha is blended too, and stays 1 because both ends are opaque.
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.25f), Color(0.25f, 0.25f, 0.25f, 1));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 3.0f), Color::white());
    EXPECT_EQ(Color::white().WithAlpha(0.5f).a, 0.5f);
}
