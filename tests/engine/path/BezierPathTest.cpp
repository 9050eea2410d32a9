/*
 * Checks the editable control polygon: anchors at every third index with two free controls between
 * neighbours, so n segments have 3n + 1 points. The tests build paths, edit them by setting,
 * moving, adding and deleting, and compare the points with values worked out by hand. Each edit
 * must also change the path's version. PathCreator comes last: it owns a path and rebuilds the
 * sampled VertexPath when it is asked for after an edit.
 */
#include "engine/path/BezierPath.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/path/PathCreator.h"

namespace pellix::engine {
namespace {

using V = Vector3;

// Allows a few units in the last place, for coordinates that come out of arithmetic; points that
// must merely be kept are compared with == in some tests below.
void ExpectSame(V a, V b) {
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);
}

// Makes a copy, so a snapshot taken before an edit does not change with the path.
std::vector<V> Points(const BezierPath& path) {
    return {path.Points().begin(), path.Points().end()};
}

// Three segments with deliberately unsmooth, asymmetric controls.
const std::vector<V> kTrack = {{0, 0, 0}, {1, 0, 2}, {3, 0, 2},    {4, 0, 0},  {4.5f, 0, -3},
                               {7, 0, 1}, {8, 0, 0}, {8.2f, 0, 5}, {9, 0, -4}, {10, 0, 0}};

TEST(BezierPath, PointCountMakesWholeSegments) {
    struct Case {
        size_t given;
        int segments;
    };
    // Points that do not fill a segment are dropped from the end: 5 points keep 4, and 9 keep 7.
    for (const Case c : {Case{4, 1}, Case{7, 2}, Case{10, 3}, Case{5, 1}, Case{9, 2}}) {
        const std::vector<V> pts(kTrack.begin(), kTrack.begin() + static_cast<long>(c.given));
        const BezierPath path(pts);
        EXPECT_EQ(path.NumSegments(), c.segments) << c.given << " points";
        EXPECT_EQ(path.NumPoints(), 3 * c.segments + 1);
        for (int i = 0; i < path.NumPoints(); ++i)
            ExpectSame(path.GetPoint(i), pts[i]);
    }
}

TEST(BezierPath, TooFewPointsStillGiveOneSegment) {
    EXPECT_EQ(BezierPath(std::vector<V>{}).NumSegments(), 1);
    const BezierPath two(std::vector<V>{{1, 0, 1}, {2, 0, 2}});
    ASSERT_EQ(two.NumPoints(), 4);
    // The last given point becomes the end anchor, though two points had to grow to four.
    ExpectSame(two.GetPoint(3), {2, 0, 2});
}

// Height is dropped in XZ space at three moments: on construction, in SetPoint, and when an XYZ
// path is switched over.
TEST(BezierPath, XzSpaceKeepsPointsOnTheGround) {
    BezierPath path(std::vector<V>{{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 4, 3}});
    for (const V& p : path.Points())
        EXPECT_EQ(p.y, 0.0f);
    path.SetPoint(1, {5, 7, 5});
    ExpectSame(path.GetPoint(1), {5, 0, 5});

    BezierPath free3d(std::vector<V>{{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 4, 3}}, PathSpace::XYZ);
    ExpectSame(free3d.GetPoint(2), {2, 3, 2});
    free3d.SetSpace(PathSpace::XZ);
    ExpectSame(free3d.GetPoint(2), {2, 0, 2});
}

// The board's way of building a track from a stored control polygon: the first four points set,
// then per further segment an end anchor added and its two controls set. Every stored point must
// come out exactly, whatever the library placed first.
TEST(BezierPath, BoardBuildingSequenceKeepsEveryFreeControl) {
    BezierPath path;
    // This relies on a default path already having one segment, since setting an index that does
    // not exist does nothing.
    for (int i = 0; i < 4; ++i)
        path.SetPoint(i, kTrack[i]);
    for (size_t j = 4; j < kTrack.size(); j += 3) {
        // The segment has to be added before its controls are set, because their indices do not
        // exist until then. With j = 4 the anchor is kTrack[6], and points 4 and 5 are then
        // overwritten.
        path.AddSegmentToEnd(kTrack[j + 2]);
        path.SetPoint(static_cast<int>(j), kTrack[j]);
        path.SetPoint(static_cast<int>(j + 1), kTrack[j + 1]);
    }
    ASSERT_EQ(path.NumPoints(), static_cast<int>(kTrack.size()));
    EXPECT_EQ(path.NumSegments(), 3);
    for (size_t i = 0; i < kTrack.size(); ++i)
        ExpectSame(path.GetPoint(static_cast<int>(i)), kTrack[i]);
}

TEST(BezierPath, SetPointMovesOnlyThatPointButMovePointCarriesControls) {
    BezierPath set(kTrack);
    set.SetPoint(3, {4, 0, 1});
    ExpectSame(set.GetPoint(2), kTrack[2]);
    ExpectSame(set.GetPoint(3), {4, 0, 1});
    ExpectSame(set.GetPoint(4), kTrack[4]);

    BezierPath moved(kTrack);
    // The anchor moves by (0, 0, 1) and both neighbours move by the same amount: (3, 0, 2) becomes
    // (3, 0, 3).
    moved.MovePoint(3, {4, 0, 1});
    ExpectSame(moved.GetPoint(2), {3, 0, 3});
    ExpectSame(moved.GetPoint(4), {4.5f, 0, -2});
    // a control drags nothing along
    moved.MovePoint(5, {6, 0, 0});
    ExpectSame(moved.GetPoint(4), {4.5f, 0, -2});
    ExpectSame(moved.GetPoint(6), kTrack[6]);
    // the end anchors have a single control
    moved.MovePoint(0, {-1, 0, 0});
    ExpectSame(moved.GetPoint(1), {0, 0, 2});
    moved.MovePoint(9, {10, 0, 1});
    ExpectSame(moved.GetPoint(8), {9, 0, -3});
}

TEST(BezierPath, OutOfRangeIndicesAreHarmless) {
    BezierPath path(kTrack);
    const auto before = Points(path);
    // Edits with a bad index are ignored, while reads are clamped: -5 gives the first point, 99
    // the last, and segment 7 the last segment.
    path.SetPoint(-1, {9, 9, 9});
    path.SetPoint(10, {9, 9, 9});
    path.MovePoint(42, {9, 9, 9});
    path.DeleteSegment(-3);
    path.DeleteSegment(10);
    EXPECT_EQ(Points(path), before);
    ExpectSame(path.GetPoint(-5), kTrack.front());
    ExpectSame(path.GetPoint(99), kTrack.back());
    EXPECT_EQ(path.GetPointsInSegment(7)[3], kTrack.back());
}

TEST(BezierPath, AddSegmentPlacesControlsSmoothly) {
    BezierPath path(std::vector<V>{{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {3, 0, 0}});
    path.AddSegmentToEnd({7, 0, 0});
    ASSERT_EQ(path.NumSegments(), 2);
    ExpectSame(path.GetPoint(4), {4, 0, -1});  // mirror of (2, 1) about the anchor (3, 0)
    // The second control is halfway between the first one, (4, 0, -1), and the new anchor (7, 0,
    // 0).
    ExpectSame(path.GetPoint(5), {5.5f, 0, -0.5f});
    ExpectSame(path.GetPoint(6), {7, 0, 0});

    path.AddSegmentToStart({-4, 0, 0});
    ASSERT_EQ(path.NumSegments(), 3);
    ExpectSame(path.GetPoint(0), {-4, 0, 0});
    ExpectSame(path.GetPoint(2), {-1, 0, -1});  // mirror of (1, 1) about the anchor (0, 0)
    // Halfway between the mirrored control (-1, 0, -1) and the new anchor (-4, 0, 0).
    ExpectSame(path.GetPoint(1), {-2.5f, 0, -0.5f});
    ExpectSame(path.GetPoint(3), {0, 0, 0});
    ExpectSame(path.GetPoint(4), {1, 0, 1});  // old points moved up by three
}

TEST(BezierPath, DeleteSegmentRemovesAnAnchorWithItsControls) {
    struct Case {
        int index;
        std::vector<int> kept;  // indices into kTrack
    };
    // Each deletion takes three points and leaves seven, so the rest still form whole segments.
    // Control 4 counts as anchor 3 and control 5 as anchor 6.
    const std::vector<Case> cases = {
        {0, {3, 4, 5, 6, 7, 8, 9}},  // first anchor: its outgoing control and the next incoming
        {3, {0, 1, 5, 6, 7, 8, 9}},  // inner anchor: it and both its controls
        {6, {0, 1, 2, 3, 4, 8, 9}}, {9, {0, 1, 2, 3, 4, 5, 6}},  // last anchor
        {4, {0, 1, 5, 6, 7, 8, 9}},  // a control refers to its nearest anchor
        {5, {0, 1, 2, 3, 4, 8, 9}},
    };
    for (const Case& c : cases) {
        BezierPath path(kTrack);
        path.DeleteSegment(c.index);
        ASSERT_EQ(path.NumPoints(), 7) << "index " << c.index;
        for (size_t i = 0; i < c.kept.size(); ++i) {
            EXPECT_EQ(path.GetPoint(static_cast<int>(i)), kTrack[static_cast<size_t>(c.kept[i])])
                << "index " << c.index << " point " << i;
        }
    }
}

// With three segments the loop passes 2, 1 and 0. The first two calls remove a segment each, and
// the last finds a single segment and leaves it.
TEST(BezierPath, OneSegmentAlwaysRemains) {
    BezierPath path(kTrack);
    // what the editor does to clear a track: delete at (segments - 1) down to 0
    for (int i = path.NumSegments() - 1; i >= 0; --i)
        path.DeleteSegment(i);
    EXPECT_EQ(path.NumSegments(), 1);

    BezierPath single(std::vector<V>(kTrack.begin(), kTrack.begin() + 4));
    const uint64_t version = single.Version();
    for (int i : {0, 3, 1})
        single.DeleteSegment(i);
    EXPECT_EQ(Points(single), std::vector<V>(kTrack.begin(), kTrack.begin() + 4));
    // A refused deletion is not an edit, so the version stays and nothing derived from the path
    // need be rebuilt.
    EXPECT_EQ(single.Version(), version);
}

TEST(BezierPath, VersionChangesOnEveryEditAndNeverRepeats) {
    BezierPath a(kTrack);
    BezierPath b(kTrack);
    // Paths with identical points still get different versions, so a version identifies one path
    // in one state.
    EXPECT_NE(a.Version(), b.Version());
    uint64_t last = a.Version();
    // Remembers the version it has just seen, so each call reports only the edit made since the
    // call before.
    auto changed = [&] {
        const bool c = a.Version() != last;
        last = a.Version();
        return c;
    };
    a.SetPoint(1, {1, 0, 1});
    EXPECT_TRUE(changed());
    a.MovePoint(3, {4, 0, 1});
    EXPECT_TRUE(changed());
    a.AddSegmentToEnd({12, 0, 0});
    EXPECT_TRUE(changed());
    a.AddSegmentToStart({-2, 0, 0});
    EXPECT_TRUE(changed());
    a.DeleteSegment(3);
    EXPECT_TRUE(changed());
    const uint64_t read = a.Version();
    (void)a.GetPoint(2);
    EXPECT_EQ(a.Version(), read);
}

TEST(PathCreator, RebuildsTheVertexPathOnlyAfterAChange) {
    PathCreator creator(BezierPath(std::vector<V>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    const VertexPath* first = &creator.GetVertexPath();
    EXPECT_FLOAT_EQ(first->Length(), 3.0f);
    // The address of the times array serves as the mark of a build: if it is unchanged, the stored
    // vertices were reused.
    const float* storage = first->Times().data();
    EXPECT_EQ(creator.GetVertexPath().Times().data(), storage);  // not rebuilt
    // The edit goes through a reference and the creator is not told, so the next GetVertexPath has
    // to notice it. The new controls fall at x = 4 and 5, so the track stays straight and its
    // length is exactly 6.
    creator.GetBezierPath().AddSegmentToEnd({6, 0, 0});
    EXPECT_FLOAT_EQ(creator.GetVertexPath().Length(), 6.0f);
    EXPECT_TRUE(creator.GetVertexPath().IsBuiltFrom(creator.GetBezierPath()));
}

}  // namespace
}  // namespace pellix::engine
