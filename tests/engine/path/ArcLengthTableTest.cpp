// The arc-length table behind point-at-distance (and direction-at-distance) answers exactly what
// a binary search over the cumulative lengths answers, on tracks of every shape the table handles
// differently: even edges, a long straight beside a tight bend (many edges in one bucket), thinned
// vertices, a corkscrew, and the degenerate ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/path/SearchReference.h"
#include "engine/path/VertexPath.h"
#include "engine/path/WindingTrack.h"

namespace pellix::engine {
namespace {

using V = Vector3;

// 100 units straight, then a half turn of radius 1 and back: the bend's edges are a thousandth
// of the length, so a whole bend shares a bucket.
BezierPath StraightIntoHairpin() {
    // The bend is a single cubic: halfway along it x is 100 + 0.75 * 1.33, about 101, which is the
    // tip of a half circle of radius 1.
    return BezierPath(std::vector<V>{{0, 0, 0},
                                     {30, 0, 0},
                                     {70, 0, 0},
                                     {100, 0, 0},
                                     {101.33f, 0, 0},
                                     {101.33f, 0, 2},
                                     {100, 0, 2},
                                     {70, 0, 2},
                                     {30, 0, 2},
                                     {0, 0, 2}});
}

// Thirteen anchors 0.8 radians apart make about one and a half turns while y climbs from 0 to 4.8.
// The first and last anchors have one control each and the others two, giving 37 points, or 12
// whole segments.
BezierPath Corkscrew() {
    std::vector<V> pts;
    for (int i = 0; i <= 12; ++i) {
        const float a = 0.8f * static_cast<float>(i);
        const V at{3.0f * std::cos(a), 0.4f * static_cast<float>(i), 3.0f * std::sin(a)};
        // A cubic's control lies a third of the step's derivative away from its anchor. Here that
        // is 0.8 / 3 times the radius 3, hence 0.8, and the climb of 0.5 per radian divided by the
        // radius gives roughly 0.16.
        const V tangent = V{-std::sin(a), 0.16f, std::cos(a)} * 0.8f;
        if (i > 0) pts.push_back(at - tangent);
        pts.push_back(at);
        if (i < 12) pts.push_back(at + tangent);
    }
    // XYZ is needed here because XZ space would flatten the climb to y = 0.
    return BezierPath(pts, PathSpace::XYZ);
}

struct TrackCase {
    std::string name;
    BezierPath bezier;
    VertexPathSettings settings;
};

std::vector<TrackCase> Tracks() {
    // Four equal points give a track of length zero, where both wrapping and the fraction along an
    // edge would divide by zero.
    const BezierPath point(std::vector<V>{{1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}});
    const BezierPath line(std::vector<V>{{0, 0, 0}, {3, 0, 0}, {7, 0, 0}, {10, 0, 0}});
    const BezierPath huge(std::vector<V>{{0, 0, 0}, {1e30f, 0, 0}, {-1e30f, 0, 1e30f}, {0, 0, 1}});
    return {
        {"winding", testing::MakeWindingTrack(30), {}},
        {"winding thinned", testing::MakeWindingTrack(30), {5.0f, 0.5f, 10.0f}},
        {"winding coarse", testing::MakeWindingTrack(12), {0.0f, 0.0f, 0.7f}},
        {"straight into hairpin", StraightIntoHairpin(), {}},
        {"corkscrew", Corkscrew(), {}},
        {"straight line", line, {}},
        {"single point", point, {}},
        {"huge controls", huge, {}},
    };
}

TEST(ArcLengthTable, PointAtDistanceIsTheBinarySearchsToTheBit) {
    for (const TrackCase& c : Tracks()) {
        SCOPED_TRACE(c.name);
        const VertexPath vp(c.bezier, c.settings);
        const std::vector<float> distances = testing::ProbeDistances(vp, 11, 20000);
        // The hint is carried through all distances and both end rules of a track, so it often
        // arrives pointing at an edge far from the one wanted.
        int hint = 0;
        int mismatches = 0;
        for (const float d : distances) {
            for (EndOfPathInstruction end :
                 {EndOfPathInstruction::Loop, EndOfPathInstruction::Stop}) {
                const V expected = testing::PointBySearch(vp, d, end);
                const V got = vp.GetPointAtDistance(d, end);
                const V hinted = vp.GetPointAtDistance(d, hint, end);
                // Comparing bits tells 0 from -0 and lets a not-a-number match itself, neither of
                // which == does.
                const bool sameDirection = testing::SameBits(
                    vp.GetDirectionAtDistance(d, end), testing::DirectionBySearch(vp, d, end));
                if (!testing::SameBits(got, expected) || !testing::SameBits(hinted, expected) ||
                    !sameDirection) {
                    // A track has over 40000 look-ups, so only the first five mismatches are
                    // printed while the rest are still counted.
                    if (++mismatches <= 5)
                        ADD_FAILURE()
                            << "d = " << d
                            << (end == EndOfPathInstruction::Loop ? " (loop)" : " (stop)");
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << "of " << 2 * distances.size() << " look-ups";
    }
}

TEST(ArcLengthTable, CopiesAndEmptyPathsAnswerLikeTheOriginal) {
    const VertexPath original(StraightIntoHairpin());
    VertexPath copy;
    // The empty path answers with the origin. It is queried before the assignment so that anything
    // it holds has to be replaced by the copy.
    EXPECT_TRUE(testing::SameBits(copy.GetPointAtDistance(5.0f), V{}));
    copy = original;
    for (const float d : testing::ProbeDistances(original, 3, 500)) {
        ASSERT_TRUE(
            testing::SameBits(copy.GetPointAtDistance(d),
                              testing::PointBySearch(original, d, EndOfPathInstruction::Loop)))
            << d;
    }
}

}  // namespace
}  // namespace pellix::engine
