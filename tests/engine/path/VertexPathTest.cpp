/*
 * Checks the sampled form of a Bezier path: which vertices are kept, their cumulative lengths,
 * times, bounds and frames, and the queries that read them by distance, by time or by nearest
 * point. Expected values come from shapes with known geometry: a straight line of length 10, an L
 * of legs 4 and 3, and a quarter circle of radius 5. On a winding track the queries are instead
 * checked against each other or against a slow scan of every edge. Degenerate, corrupt and empty
 * paths must still give an answer.
 */
#include "engine/path/VertexPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Random.h"
#include "engine/path/WindingTrack.h"

namespace pellix::engine {
namespace {

using V = Vector3;
constexpr float kPi = 3.14159265f;

// Each argument is evaluated once, into a copy. Vectors have to be written as V(...) in a call,
// since the preprocessor would split a braced list at its commas.
#define EXPECT_VEC_NEAR(a, b, tol)          \
    do {                                    \
        const V a_ = (a), b_ = (b);         \
        EXPECT_NEAR(a_.x, b_.x, tol) << #a; \
        EXPECT_NEAR(a_.y, b_.y, tol) << #a; \
        EXPECT_NEAR(a_.z, b_.z, tol) << #a; \
    } while (0)

// The default space sets y to zero, so a curve with height has to pass XYZ.
BezierPath Segment(V p0, V p1, V p2, V p3, PathSpace space = PathSpace::XZ) {
    return BezierPath(std::vector<V>{p0, p1, p2, p3}, space);
}

// Quarter circle of radius R about the origin from (R, 0, 0) to (0, 0, R), as the usual cubic.
constexpr float kR = 5.0f;
// Equal to 4/3 * (sqrt(2) - 1), the control distance on a unit circle that puts the middle of the
// cubic exactly on the arc. For radius 5 the controls lie about 2.76 from their anchors.
constexpr float kK = 0.55228475f;
BezierPath QuarterCircle() {
    return Segment({kR, 0, 0}, {kR, 0, kK * kR}, {kK * kR, 0, kR}, {0, 0, kR});
}

// Two straight segments meeting at a right angle: (0,0,0) -> (4,0,0) -> (4,0,3).
BezierPath LTrack() {
    return BezierPath(std::vector<V>{
        {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}, {4, 0, 1}, {4, 0, 2.5f}, {4, 0, 3}});
}

TEST(VertexPath, StraightSegmentsCollapseToTheirEnds) {
    struct Case {
        const char* name;
        BezierPath path;
        float length;
        V direction;
    };
    // However the controls are spread, a straight segment must reduce to two vertices. The
    // diagonal has its controls 1 and 9 along a line of length 10. Where the controls sit on the
    // anchors, the curve's derivative is zero at both ends, yet the tangents there must still
    // point along the line.
    const std::vector<Case> cases = {
        {"even controls on x", Segment({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}), 3, {1, 0, 0}},
        {"uneven diagonal",
         Segment({-2, 0, 1}, {-1.4f, 0, 0.2f}, {3.4f, 0, -6.2f}, {4, 0, -7}),
         10,
         {0.6f, 0, -0.8f}},
        {"controls on their anchors",
         Segment({0, 0, 0}, {0, 0, 0}, {0, 0, 5}, {0, 0, 5}),
         5,
         {0, 0, 1}},
        {"3-D line",
         Segment({0, 0, 0}, {0.5f, 0.5f, 0.25f}, {1, 1, 0.5f}, {2, 2, 1}, PathSpace::XYZ),
         3,
         {2.0f / 3, 2.0f / 3, 1.0f / 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VertexPath vp(c.path);
        ASSERT_EQ(vp.NumPoints(), 2);
        EXPECT_NEAR(vp.Length(), c.length, 1e-5f);
        EXPECT_VEC_NEAR(vp.GetPoint(0), c.path.GetPoint(0), 1e-6f);
        EXPECT_VEC_NEAR(vp.GetPoint(1), c.path.GetPoint(3), 1e-6f);
        EXPECT_VEC_NEAR(vp.GetTangent(0), c.direction, 1e-5f);
        EXPECT_VEC_NEAR(vp.GetTangent(1), c.direction, 1e-5f);
    }
}

TEST(VertexPath, CornerBetweenStraightSegmentsIsTheOnlyInnerVertex) {
    const VertexPath vp(LTrack());
    // The two ends and the corner. The cumulative lengths are then 0, 4 and 7.
    ASSERT_EQ(vp.NumPoints(), 3);
    EXPECT_VEC_NEAR(vp.GetPoint(1), V(4, 0, 0), 1e-6f);
    EXPECT_NEAR(vp.Length(), 7.0f, 1e-5f);
    EXPECT_NEAR(vp.CumulativeLengthAtEachVertex()[1], 4.0f, 1e-5f);
}

TEST(VertexPath, EverySampleOfACurveIsAVertexAtZeroAngleError) {
    const BezierPath path = QuarterCircle();
    const auto p = path.GetPointsInSegment(0);
    auto dist = [](V a, V b) { return (a - b).magnitude(); };
    // The length is estimated as the chord plus half the control polygon: 7.07 + 8.69 / 2, about
    // 11.42. At 10 samples per unit that rounds up to 115 divisions, hence 116 vertices. The test
    // repeats this formula, so a change to how the path estimates its length has to be made here
    // too.
    const float estimated =
        dist(p[0], p[3]) + (dist(p[0], p[1]) + dist(p[1], p[2]) + dist(p[2], p[3])) / 2;
    const int divisions = static_cast<int>(std::ceil(estimated * 10.0f));

    const VertexPath vp(path, 0.0f, 0.0f, 10.0f);
    EXPECT_EQ(vp.NumPoints(), divisions + 1);
    for (int i = 0; i < vp.NumPoints(); ++i) {
        // The cubic strays from the true circle by at most about 0.0014 at this radius, which is
        // inside the tolerance.
        EXPECT_NEAR(vp.GetPoint(i).magnitude(), kR, 2e-3f) << i;  // the cubic hugs the circle
        EXPECT_NEAR(vp.GetTangent(i).magnitude(), 1.0f, 1e-5f) << i;
    }
}

TEST(VertexPath, QuarterCircleLengthMatchesTheArc) {
    const VertexPath vp(QuarterCircle());
    // A quarter of the circumference is about 7.854, and the tolerance is 0.005.
    EXPECT_NEAR(vp.Length(), kPi / 2 * kR, 1e-3f * kR);
}

TEST(VertexPath, AngleErrorAndSpacingThinTheVertices) {
    const BezierPath path = QuarterCircle();
    const VertexPath dense(path);
    // The second argument thins by angle and the third by spacing; each is tried with the other at
    // zero, so that one cannot hide a failure of the other.
    const VertexPath coarse(path, 5.0f, 0.0f, 10.0f);
    const VertexPath spaced(path, 0.0f, 1.0f, 10.0f);
    EXPECT_LT(coarse.NumPoints(), dense.NumPoints() / 4);
    EXPECT_LT(spaced.NumPoints(), dense.NumPoints() / 4);
    for (const VertexPath* vp : {&coarse, &spaced}) {
        EXPECT_VEC_NEAR(vp->GetPoint(vp->NumPoints() - 1), V(0, 0, kR), 1e-5f);
        // Fewer vertices cut the curve's corners and shorten the measured length, hence the wider
        // tolerance.
        EXPECT_NEAR(vp->Length(), kPi / 2 * kR, 0.05f);
    }
    // The last edge is left out: the end of the curve is kept as a vertex however close it lies to
    // the one before. The limit is just under 1 because a chord is shorter than its arc: an arc of
    // 1 at radius 5 has a chord of about 0.998.
    for (int i = 1; i + 1 < spaced.NumPoints(); ++i) {
        EXPECT_GE((spaced.GetPoint(i) - spaced.GetPoint(i - 1)).magnitude(), 0.99f) << i;
    }
}

TEST(VertexPath, TimesRunFromZeroToOneAlongTheLength) {
    const VertexPath vp(testing::MakeWindingTrack());
    const auto times = vp.Times();
    const auto cumulative = vp.CumulativeLengthAtEachVertex();
    ASSERT_EQ(times.size(), static_cast<size_t>(vp.NumPoints()));
    // The ends are compared exactly, since a time of 0 or 1 has to mean the first or last vertex
    // without rounding.
    EXPECT_EQ(times.front(), 0.0f);
    EXPECT_EQ(times.back(), 1.0f);
    EXPECT_EQ(cumulative.front(), 0.0f);
    EXPECT_FLOAT_EQ(cumulative.back(), vp.Length());
    for (size_t i = 1; i < times.size(); ++i) {
        // Strictly increasing lengths mean that no edge is empty, so a fraction along an edge
        // never divides by zero here.
        EXPECT_GT(cumulative[i], cumulative[i - 1]);
        EXPECT_NEAR(times[i], cumulative[i] / vp.Length(), 1e-6f);
    }
}

TEST(VertexPath, BoundsEncloseTheVertices) {
    const VertexPath l(LTrack());
    EXPECT_VEC_NEAR(l.Bounds().min, V(0, 0, 0), 1e-6f);
    EXPECT_VEC_NEAR(l.Bounds().max, V(4, 0, 3), 1e-6f);
    EXPECT_VEC_NEAR(l.Bounds().center, V(2, 0, 1.5f), 1e-6f);
    // The size is the full extent, not half of it.
    EXPECT_VEC_NEAR(l.Bounds().size, V(4, 0, 3), 1e-6f);

    const VertexPath arc(QuarterCircle());
    EXPECT_VEC_NEAR(arc.Bounds().min, V(0, 0, 0), 1e-6f);
    EXPECT_VEC_NEAR(arc.Bounds().max, V(kR, 0, kR), 1e-6f);
    EXPECT_VEC_NEAR(arc.Up(), V(0, 1, 0), 0.0f);
}

// Straight track of length 10 from (-2, 0, 1) in direction (0.6, 0, -0.8).
const BezierPath& Straight() {
    // Built on the first call and shared by the tests after that, which only read it.
    static const BezierPath path =
        Segment({-2, 0, 1}, {-1.4f, 0, 0.2f}, {3.4f, 0, -6.2f}, {4, 0, -7});
    return path;
}
// The direction has unit length, so d is a true distance: d = 10 gives (4, 0, -7), the end of the
// track.
V OnStraight(float d) {
    return V(-2, 0, 1) + V(0.6f, 0, -0.8f) * d;
}

// Loop wraps by the remainder and adds the length to a negative one: -12.5 leaves -2.5, which
// becomes 7.5. Exactly 10 is not wrapped, so the end of the track stays reachable under Loop. Stop
// clamps to 0 or 10.
TEST(VertexPath, PointAtDistanceFollowsTheEndRule) {
    const VertexPath vp(Straight());
    constexpr auto Loop = EndOfPathInstruction::Loop;
    constexpr auto Stop = EndOfPathInstruction::Stop;
    struct Case {
        float d;
        EndOfPathInstruction end;
        float expected;  // distance along the line
    };
    for (const Case c :
         {Case{0, Loop, 0}, Case{2.5f, Loop, 2.5f}, Case{10, Loop, 10}, Case{10, Stop, 10},
          Case{-2.5f, Loop, 7.5f}, Case{12.5f, Loop, 2.5f}, Case{-12.5f, Loop, 7.5f},
          Case{25, Loop, 5}, Case{-2.5f, Stop, 0}, Case{12.5f, Stop, 10}, Case{1e9f, Stop, 10}}) {
        SCOPED_TRACE(::testing::Message() << "d=" << c.d << " stop=" << (c.end == Stop));
        EXPECT_VEC_NEAR(vp.GetPointAtDistance(c.d, c.end), OnStraight(c.expected), 1e-4f);
        EXPECT_VEC_NEAR(vp.GetDirectionAtDistance(c.d, c.end), V(0.6f, 0, -0.8f), 1e-5f);
    }
    // Loop is the default
    EXPECT_VEC_NEAR(vp.GetPointAtDistance(-2.5f), OnStraight(7.5f), 1e-4f);
}

// A time is a fraction of the length and then follows the same end rules: 1.25 is distance 12.5,
// which loops to 2.5. A time of exactly 1 stays at the end under both rules.
TEST(VertexPath, PointAtTimeWrapsOrClamps) {
    const VertexPath vp(Straight());
    constexpr auto Loop = EndOfPathInstruction::Loop;
    constexpr auto Stop = EndOfPathInstruction::Stop;
    struct Case {
        float t;
        EndOfPathInstruction end;
        float expected;
    };
    for (const Case c :
         {Case{0.25f, Loop, 2.5f}, Case{1, Stop, 10}, Case{1, Loop, 10}, Case{1.25f, Loop, 2.5f},
          Case{-0.25f, Loop, 7.5f}, Case{1.5f, Stop, 10}, Case{-0.5f, Stop, 0}}) {
        SCOPED_TRACE(::testing::Message() << "t=" << c.t << " stop=" << (c.end == Stop));
        EXPECT_VEC_NEAR(vp.GetPointAtTime(c.t, c.end), OnStraight(c.expected), 1e-4f);
    }
}

TEST(VertexPath, PointAtDistanceInterpolatesBetweenVertices) {
    const VertexPath vp(LTrack());
    EXPECT_VEC_NEAR(vp.GetPointAtDistance(1.5f), V(1.5f, 0, 0), 1e-5f);
    // The corner itself, where one edge ends and the next begins; both have to give the same
    // point.
    EXPECT_VEC_NEAR(vp.GetPointAtDistance(4.0f), V(4, 0, 0), 1e-5f);
    EXPECT_VEC_NEAR(vp.GetPointAtDistance(6.0f), V(4, 0, 2), 1e-5f);
    EXPECT_VEC_NEAR(vp.GetPointAtDistance(7.0f), V(4, 0, 3), 1e-5f);
    // Wraps to distance 6, which is 2 along the second leg.
    EXPECT_VEC_NEAR(vp.GetPointAtDistance(-1.0f), V(4, 0, 2), 1e-5f);
}

TEST(VertexPath, ClosestDistanceBesideAndBeyondTheTrack) {
    const VertexPath vp(LTrack());
    struct Case {
        V p;
        float distance;
        V closest;
    };
    // The point (3, 0, 2) is 2 away from the first leg but only 1 from the second, so the answer
    // is 4 + 2 = 6. Points beyond an end give that end, and (6, 0, -2), outside the corner, gives
    // the corner at 4.
    for (const Case c : {Case{{2, 0, 1}, 2, {2, 0, 0}}, Case{{2, 0, -1}, 2, {2, 0, 0}},
                         Case{{5, 0, 1.5f}, 5.5f, {4, 0, 1.5f}}, Case{{3, 0, 2}, 6, {4, 0, 2}},
                         Case{{-3, 0, 0.5f}, 0, {0, 0, 0}}, Case{{4, 0, 10}, 7, {4, 0, 3}},
                         Case{{6, 0, -2}, 4, {4, 0, 0}}, Case{{1, 5, 0}, 1, {1, 0, 0}}}) {
        SCOPED_TRACE(::testing::Message()
                     << "p=(" << c.p.x << ", " << c.p.y << ", " << c.p.z << ")");
        EXPECT_NEAR(vp.GetClosestDistanceAlongPath(c.p), c.distance, 1e-5f);
        // The time is the same answer divided by the track length of 7.
        EXPECT_NEAR(vp.GetClosestTimeOnPath(c.p), c.distance / 7.0f, 1e-6f);
        EXPECT_VEC_NEAR(vp.GetClosestPointOnPath(c.p), c.closest, 1e-5f);
    }
}

TEST(VertexPath, ClosestDistanceInvertsPointAtDistanceOnAWindingTrack) {
    const VertexPath vp(testing::MakeWindingTrack());
    for (float d = 0.0f; d <= vp.Length(); d += 0.37f) {
        const V p = vp.GetPointAtDistance(d);
        EXPECT_NEAR(vp.GetClosestDistanceAlongPath(p), d, 1e-3f) << d;
        // a point a little to the side of the track still maps back to about the same place
        const V side = Vector3::Cross(vp.Up(), vp.GetDirectionAtDistance(d));
        EXPECT_NEAR(vp.GetClosestDistanceAlongPath(p + side * 0.3f), d, 0.02f) << d;
    }
}

// Every edge, the slow way: what the fast scan must agree with.
float BruteForceClosestDistance(const VertexPath& vp, V p) {
    float best = INFINITY, along = 0.0f;
    // A path with fewer than two vertices has no edge, so the loop does not run and the result is
    // 0.
    for (int a = 0; a + 1 < vp.NumPoints(); ++a) {
        const V s = vp.GetPoint(a), e = vp.GetPoint(a + 1) - s;
        const float sq = e.sqrMagnitude();
        // Projects the point on the edge's line and clamps to the edge, so beyond either end the
        // nearest point is that vertex. An edge of no length uses its start.
        const float t = sq > 0 ? std::clamp(Vector3::Dot(p - s, e) / sq, 0.0f, 1.0f) : 0.0f;
        const float d = (p - (s + e * t)).sqrMagnitude();
        // The strict comparison keeps the earlier edge when two are equally near.
        if (d < best) {
            best = d;
            along = vp.CumulativeLengthAtEachVertex()[static_cast<size_t>(a)] + e.magnitude() * t;
        }
    }
    return along;
}

TEST(VertexPath, ClosestDistanceAgreesWithScanningEveryEdge) {
    // the spiral (many blocks, 3-D query points too) and short paths with a part-filled block
    const std::vector<VertexPath> paths = {VertexPath(testing::MakeWindingTrack()),
                                           VertexPath(testing::MakeWindingTrack(3)),
                                           VertexPath(LTrack()), VertexPath(QuarterCircle())};
    for (const VertexPath& vp : paths) {
        const V c = vp.Bounds().center, size = vp.Bounds().size;
        uint32_t seed = 12345;
        auto next = [&] {
            // The fixed seed gives the same points on every run, and the unsigned product simply
            // wraps. Dropping 8 bits leaves 24, which a float holds exactly, so the result runs
            // from -0.5 up to but not including 0.5.
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1 << 24) - 0.5f;
        };
        for (int i = 0; i < 500; ++i) {
            // The points reach 0.75 of the size from the centre, a quarter beyond the bounds on
            // each side, and up to 1 above or below.
            const V p = c + V(size.x * next() * 1.5f, next() * 2.0f, size.z * next() * 1.5f);
            SCOPED_TRACE(::testing::Message() << "p=(" << p.x << ", " << p.y << ", " << p.z << ")");
            const float expected = BruteForceClosestDistance(vp, p);
            const float got = vp.GetClosestDistanceAlongPath(p);
            // equal unless two stretches are equally near, when either answer is right
            if (std::fabs(got - expected) > 1e-3f) {
                // Compares how far each answer lies from the query point, rather than where on the
                // track it is.
                EXPECT_NEAR(
                    (vp.GetPointAtDistance(got, EndOfPathInstruction::Stop) - p).magnitude(),
                    (vp.GetPointAtDistance(expected, EndOfPathInstruction::Stop) - p).magnitude(),
                    1e-4f);
            }
        }
    }
}

TEST(VertexPath, RotationFacesAlongTheTrackWithUpKept) {
    const VertexPath vp(QuarterCircle());
    for (float d : {0.0f, 1.0f, 3.9f, 6.0f, vp.Length()}) {
        const Quaternion q = vp.GetRotationAtDistance(d);
        const V dir = vp.GetDirectionAtDistance(d);
        // A rotation turns local z to the direction of travel and must leave local y pointing up.
        EXPECT_VEC_NEAR(q * V(0, 0, 1), dir, 1e-5f);
        EXPECT_VEC_NEAR(q * V(0, 1, 0), V(0, 1, 0), 1e-5f);
        // Distance over radius is the angle in radians: d = 1 gives 0.2. The looser tolerance
        // below allows for the cubic not being a true circle.
        const float a = d / kR;  // the arc's own tangent at that angle
        EXPECT_VEC_NEAR(dir, V(-std::sin(a), 0, std::cos(a)), 5e-3f);
    }
    // At the end, (0, 0, 5), the arc is heading along negative x. Stop pins time 1 to that end.
    EXPECT_VEC_NEAR(vp.GetRotationAtTime(1.0f, EndOfPathInstruction::Stop) * V(0, 0, 1),
                    V(-1, 0, 0), 1e-5f);
}

// Halfway round, the heading is exactly opposite to local z, where the shortest turn between the
// two has no single axis. A rotation built that way would fail there or tip up over.
TEST(VertexPath, RotationFacesEveryWayRoundACircle) {
    // four quarter arcs: the heading turns through every direction of the plane
    std::vector<V> pts;
    for (int q = 0; q < 4; ++q) {
        const float a0 = kPi / 2 * static_cast<float>(q), a1 = a0 + kPi / 2;
        const V p0{kR * std::cos(a0), 0, kR * std::sin(a0)},
            p3{kR * std::cos(a1), 0, kR * std::sin(a1)};
        const V t0{-std::sin(a0), 0, std::cos(a0)}, t1{-std::sin(a1), 0, std::cos(a1)};
        // Neighbouring arcs share an anchor, so only the first arc adds its start. That gives 13
        // points for four segments.
        if (q == 0) pts.push_back(p0);
        pts.push_back(p0 + t0 * (kK * kR));
        pts.push_back(p3 - t1 * (kK * kR));
        pts.push_back(p3);
    }
    const VertexPath vp{BezierPath(pts)};
    for (int i = 0; i < 64; ++i) {
        const float d = vp.Length() * static_cast<float>(i) / 64;
        SCOPED_TRACE(d);
        const Quaternion q = vp.GetRotationAtDistance(d);
        EXPECT_VEC_NEAR(q * V(0, 0, 1), vp.GetDirectionAtDistance(d), 1e-5f);
        EXPECT_VEC_NEAR(q * V(0, 1, 0), V(0, 1, 0), 1e-5f);
        // The quaternion has to stay of unit length, or rotating a vector with it would also scale
        // the vector.
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
}

TEST(VertexPath, ThreeDimensionalFramesStayPerpendicular) {
    // a rising curve: frames must stay unit length and perpendicular to the tangent
    const VertexPath vp(Segment({0, 0, 0}, {4, 1, 0}, {4, 3, 4}, {0, 4, 4}, PathSpace::XYZ));
    // Ensures that the curve was really sampled, so the loop checks inner frames and not just the
    // ends.
    ASSERT_GT(vp.NumPoints(), 10);
    for (int i = 0; i < vp.NumPoints(); ++i) {
        EXPECT_NEAR(vp.GetNormal(i).magnitude(), 1.0f, 1e-4f) << i;
        EXPECT_NEAR(Vector3::Dot(vp.GetNormal(i), vp.GetTangent(i)), 0.0f, 1e-4f) << i;
    }
    const float d = vp.Length() * 0.4f;
    const Quaternion q = vp.GetRotationAtDistance(d);
    EXPECT_VEC_NEAR(q * V(0, 0, 1), vp.GetDirectionAtDistance(d), 1e-4f);
}

// Zero length, not-a-number and infinite input must give a definite answer. A track of one
// repeated point answers that point for every distance or time, though its length of zero cannot
// be divided by.
TEST(VertexPath, DegenerateInputAnswersWithoutNonsense) {
    const VertexPath point(Segment({1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}));
    EXPECT_EQ(point.Length(), 0.0f);
    ASSERT_GE(point.NumPoints(), 1);
    EXPECT_EQ(point.Times().front(), 0.0f);
    EXPECT_EQ(point.Times().back(), 1.0f);
    for (float d : {0.0f, 5.0f, -5.0f}) {
        EXPECT_VEC_NEAR(point.GetPointAtDistance(d), V(1, 0, 1), 0.0f);
        EXPECT_VEC_NEAR(point.GetPointAtTime(d), V(1, 0, 1), 0.0f);
    }
    EXPECT_EQ(point.GetClosestDistanceAlongPath({3, 0, 3}), 0.0f);
    EXPECT_EQ(point.GetClosestTimeOnPath({3, 0, 3}), 0.0f);
    EXPECT_FALSE(std::isnan(point.GetRotationAtDistance(1.0f).w));

    const VertexPath line(Straight());
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Not-a-number falls back to the start. Infinity clamps to an end under Stop, but under Loop
    // it has no remainder, so it gives the start as well.
    EXPECT_VEC_NEAR(line.GetPointAtDistance(nan), OnStraight(0), 1e-5f);
    EXPECT_VEC_NEAR(line.GetPointAtDistance(inf, EndOfPathInstruction::Stop), OnStraight(10),
                    1e-5f);
    EXPECT_VEC_NEAR(line.GetPointAtDistance(-inf, EndOfPathInstruction::Stop), OnStraight(0),
                    1e-5f);
    EXPECT_VEC_NEAR(line.GetPointAtDistance(inf), OnStraight(0), 1e-5f);
    EXPECT_VEC_NEAR(line.GetPointAtTime(nan), OnStraight(0), 1e-5f);

    // a corrupt level point must not bring the game down
    const VertexPath corrupt(Segment({0, 0, 0}, {nan, 0, 1}, {2, 0, 2}, {3, 0, 3}));
    // The points themselves may be meaningless here, so only the count is checked, and the queries
    // below just have to return.
    EXPECT_GE(corrupt.NumPoints(), 2);
    (void)corrupt.GetPointAtDistance(1.0f);
    (void)corrupt.GetRotationAtDistance(1.0f);
    (void)corrupt.GetClosestDistanceAlongPath({1, 0, 1});
    // Squaring 1e30 overflows a float to infinity, so the estimated length cannot set the number
    // of samples. The limit is 10001 vertices, one more than 10000 divisions.
    const VertexPath huge(Segment({0, 0, 0}, {1e30f, 0, 0}, {-1e30f, 0, 1e30f}, {0, 0, 1}));
    EXPECT_LE(huge.NumPoints(), 10001);
    (void)huge.GetPointAtDistance(1.0f);

    // A default path has no vertices at all, so each query must answer zero without reading the
    // arrays.
    const VertexPath empty;
    EXPECT_EQ(empty.NumPoints(), 0);
    EXPECT_VEC_NEAR(empty.GetPointAtDistance(3.0f), V(0, 0, 0), 0.0f);
    EXPECT_VEC_NEAR(empty.GetClosestPointOnPath({1, 0, 1}), V(0, 0, 0), 0.0f);
    EXPECT_EQ(empty.GetClosestDistanceAlongPath({1, 0, 1}), 0.0f);
}

}  // namespace
}  // namespace pellix::engine

namespace pellix::engine {
namespace {

TEST(VertexPath, HintedLookUpFindsTheSamePointAsTheSearch) {
    // Balls keep the edge of their last placement; whatever the hint (fresh, stale, out of range,
    // far away), the point is the binary search's, to the bit.
    const VertexPath vp(testing::MakeWindingTrack());
    RandomGenerator rng(7);
    int hint = 0;
    for (int i = 0; i < 5000; ++i) {
        // Every third look-up jumps to a random distance, up to 20 beyond either end. The next two
        // return to a slowly growing one, so the hint left by the jump is usually wrong for them.
        const float d = i % 3 == 0 ? rng.Range(-20.0f, vp.Length() + 20.0f)
                                   : static_cast<float>(i) * 0.013f;  // small steps, as a ball
        // From time to time the hint is replaced by one that may be negative or past the last
        // edge.
        if (i % 97 == 0) hint = rng.Range(-5, vp.NumPoints() + 5);
        for (EndOfPathInstruction end : {EndOfPathInstruction::Loop, EndOfPathInstruction::Stop}) {
            const Vector3 expected = vp.GetPointAtDistance(d, end);
            const Vector3 got = vp.GetPointAtDistance(d, hint, end);
            ASSERT_EQ(got.x, expected.x) << d;
            ASSERT_EQ(got.y, expected.y) << d;
            ASSERT_EQ(got.z, expected.z) << d;
            // Whatever came in, the hint handed back has to be a real edge. Edge i joins vertices
            // i and i + 1, so the largest is the vertex count less 2.
            ASSERT_GE(hint, 0);
            ASSERT_LE(hint, vp.NumPoints() - 2);
        }
    }
}

}  // namespace
}  // namespace pellix::engine
