// The crossing search the editor and the level generator share.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "editor/CrossingSearch.h"
#include "editor/TrackPath.h"
#include "levelgen/Geometry.h"

namespace {

using namespace PellixEditor;
using pellix::LevelData;
using pellix::LevelPoint;
using pellix::levelgen::P2;
using pellix::levelgen::Polygon;
using pellix::levelgen::Turtle;

constexpr double kPi = std::numbers::pi;

std::vector<LevelPoint> Points(const Polygon& p) {
    std::vector<LevelPoint> out;
    for (P2 q : p)
        out.emplace_back(static_cast<float>(q.x), static_cast<float>(q.y));
    return out;
}

// An upright eight of two circles of radius 2 joined by diagonals that cross square at the origin:
// in along the rising diagonal, three quarters round the top circle, down the falling diagonal
// through the origin, half round the bottom circle to the exit.
std::vector<LevelPoint> FigureEight() {
    const double s = std::sqrt(2.0);
    Turtle t(P2{-s, -s}, kPi / 4);
    t.Line(4.0);
    t.Arc(2.0, 1.5 * kPi);
    t.Line(4.0);
    t.Arc(2.0, -kPi);
    return Points(t.Points());
}

// An S of two half circles: no pass comes near another.
std::vector<LevelPoint> Serpent() {
    Turtle t(P2{-3, 4}, 0);
    t.Line(6);
    t.Arc(1.0, -kPi);
    t.Line(6);
    t.Arc(1.0, kPi);
    t.Line(6);
    return Points(t.Points());
}

TEST(CrossingSearch, FigureEightHasOneCrossingAtTheMiddleOfBothDiagonals) {
    const auto path = TrackVertexPath(FigureEight());
    const auto found = CheckCrossedPoints(path, 0);
    ASSERT_EQ(found.size(), 1u);
    const CrossPoint& c = found[0];
    // Earlier pass: half the first diagonal. Later pass: a diagonal, 3/4 of a circle of radius 2,
    // half the second diagonal.
    EXPECT_NEAR(c.first_point_d, 2.0f, 0.11f);
    EXPECT_NEAR(c.second_point_d, 4.0 + 3.0 * kPi + 2.0, 0.11f);
    EXPECT_LT(c.first_point_idx, c.second_point_idx);
    EXPECT_FLOAT_EQ(c.first_point_d, c.first_point_idx * 0.1f);
    EXPECT_FLOAT_EQ(c.second_point_d, c.second_point_idx * 0.1f);
    EXPECT_LE(c.d, kCrossMaxDistance);
    EXPECT_EQ(c.path, 0);
    // The kept pair is the closest one: at a square crossing sampled every 0.1 it is well under
    // a sample step apart.
    EXPECT_LT(c.d, 0.075f);
}

TEST(CrossingSearch, TrackThatNeverMeetsItselfHasNone) {
    EXPECT_TRUE(CheckCrossedPoints(TrackVertexPath(Serpent()), 0).empty());
    // A tight hairpin brings samples of one pass within 0.2 only when they are neighbours.
    Turtle t(P2{0, 0}, 0);
    t.Line(3);
    t.Arc(0.6, kPi);
    t.Line(3);
    EXPECT_TRUE(CheckCrossedPoints(TrackVertexPath(Points(t.Points())), 0).empty());
}

TEST(CrossingSearch, DiagnosticLinesOnlyWhenAsked) {
    const auto path = TrackVertexPath(FigureEight());
    std::ostringstream log;
    const auto found = CheckCrossedPoints(path, 0, &log);
    ASSERT_EQ(found.size(), 1u);
    std::istringstream in(log.str());
    std::string word;
    int n = -1, a = -1, b = -1;
    float d = -1;
    in >> word >> n >> a >> b >> d;
    EXPECT_EQ(word, "CROSSPOINT");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(a, found[0].first_point_idx);
    EXPECT_EQ(b, found[0].second_point_idx);
    EXPECT_NEAR(d, found[0].d, 1e-4f);
    EXPECT_FALSE(in >> word);  // one line only
}

TEST(CrossingSearch, EachTrackOnlyAgainstItselfAndStoredPerTrack) {
    LevelData level;
    level.pathCount = 2;
    level.path1 = Serpent();
    // Track 2 is an eight moved onto track 1, so the two tracks cross each other several times;
    // only its own crossing counts.
    for (LevelPoint p : FigureEight())
        level.path2.emplace_back(p.x, p.y + 3.0f);
    const auto found = CheckCrossedPoints(level);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, 1);

    level.crosses1 = {9.0f, 9.5f};  // stale values are replaced
    StoreCrossings(found, level);
    EXPECT_TRUE(level.crosses1.empty());
    ASSERT_EQ(level.crosses2.size(), 2u);
    EXPECT_FLOAT_EQ(level.crosses2[0], found[0].first_point_d);
    EXPECT_FLOAT_EQ(level.crosses2[1], found[0].second_point_d);

    // With one track the second list is not read, so a second track's points are ignored.
    level.pathCount = 1;
    EXPECT_TRUE(CheckCrossedPoints(level).empty());
}

TEST(TrackPath, BuildsTheStoredControlPolygonAsIs) {
    const auto pts = FigureEight();
    const auto bezier = TrackBezier(pts);
    ASSERT_EQ(bezier.NumPoints(), static_cast<int>(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto p = bezier.GetPoint(static_cast<int>(i));
        EXPECT_FLOAT_EQ(p.x, pts[i].x) << i;
        EXPECT_FLOAT_EQ(p.y, 0.0f) << i;
        EXPECT_FLOAT_EQ(p.z, pts[i].y) << i;
    }
    // Length of the eight: two diagonals, 3/4 and 1/2 of a circle of radius 2.
    EXPECT_NEAR(TrackVertexPath(pts).Length(), 8.0 + 3.0 * kPi + 2.0 * kPi, 0.02);
}

}  // namespace
