/*
 * Measures a level's tracks and shooter and lists in words whatever breaks the given limits.
 * CheckGeometry turns the control points into paths, samples them at a fixed step and runs the
 * tests for kinks, crossings, tight curves and gaps on those samples. FrameLevel works out the
 * camera that fits a level between the two bars of one screen, and ScreenZoneProblems repeats that
 * for each supported screen to find what lies under a bar or button. The functions keep no state
 * between calls. Positions lie in the x-z plane, with a level's 2D y used as z.
 */
#include "levelgen/Checks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/CrossingSearch.h"
#include "editor/TrackPath.h"

namespace pellix::levelgen {

using engine::Vector3;
using engine::VertexPath;

namespace {

// Serves as half the side of a square when framing the board and as a circle's radius when testing
// against buttons.
constexpr float kPlatformHalf = 0.5f;
// The full thickness, halved where it is used; the margin below is added on each side.
constexpr float kSliderThickness = 0.5f;
constexpr float kSliderMargin = 0.2f;
// The gates' drawn size around a track's first and last point.
constexpr float kGateRadius = 0.5f;
// The board's button layout, in canvas units (BoardView and the pause button's placement: the
// pause button in the middle of the top bar's left end).
constexpr float kPauseMargin = 12.0f;
constexpr float kPauseSize = 76.0f;
// Size and gap together put the centres of neighbouring bonus buttons 140 units apart.
constexpr float kBonusSize = 104.0f;
constexpr float kBonusGap = 36.0f;
constexpr float kBonusLift = 6.0f;

// Clamping the centre to the rectangle gives the rectangle's nearest point, and the circle touches
// if that point is within r. A centre inside clamps to itself, so the distance is 0. Just touching
// counts: a circle of radius 12 at x = 0 touches a zone that starts at x = 12 on the same height.
bool CircleTouchesRect(float cx, float cy, float r, const ScreenZone& rc) {
    const float nx = std::clamp(cx, rc.x0, rc.x1);
    const float ny = std::clamp(cy, rc.y0, rc.y1);
    return (cx - nx) * (cx - nx) + (cy - ny) * (cy - ny) <= r * r;
}

std::string AspectName(const ScreenSetup& s) {
    char buf[48];
    // Rounds the ratio to one decimal: 2340 by 1080 gives 195 after the multiplication, hence
    // 9:19.5.
    std::snprintf(buf, sizeof buf, "9:%g, bottom bar %g", std::round(s.Hs / s.Ws * 90.0f) / 10.0f,
                  s.B);
    return buf;
}

// Unit direction of the slider bar in the board plane for a rotation in degrees.
Vector3 SliderDirection(float rotDegrees) {
    const float r = rotDegrees * std::numbers::pi_v<float> / 180.0f;
    // The minus sign makes a positive angle turn from +x towards -z: 90 degrees gives (0, 0, -1).
    return Vector3(std::cos(r), 0.0f, -std::sin(r));
}

// Sample i lies at i times the crossing search's step. CheckGeometry compares these indices with
// the ones the search reports, so the two must keep the same step.
std::vector<Vector3> Samples(const VertexPath& path) {
    std::vector<Vector3> out;
    for (float d = 0.0f; d < path.Length(); d += PellixEditor::kCrossSampleStep)
        out.push_back(path.GetPointAtDistance(d));
    return out;
}

// True if the two segments properly cross: c and d lie on opposite sides of ab, and a and b on
// opposite sides of cd. For (0,0)-(2,2) and (0,2)-(2,0) the signed areas are 4, -4, -4 and 4, so
// they cut. An area of exactly 0 means that an end lies on the other line, and that does not
// count.
bool SegmentsCut(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    auto orient = [](Vector3 p, Vector3 q, Vector3 r) {
        return (q.x - p.x) * (r.z - p.z) - (q.z - p.z) * (r.x - p.x);
    };
    const float o1 = orient(a, b, c), o2 = orient(a, b, d);
    const float o3 = orient(c, d, a), o4 = orient(c, d, b);
    return ((o1 > 0) != (o2 > 0)) && ((o3 > 0) != (o4 > 0)) && o1 != 0 && o2 != 0 && o3 != 0 &&
           o4 != 0;
}

std::string Fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

}  // namespace

// Gives the places from which the shooter's clearance is measured: one or two fixed spots, or a
// row of points along the slider's bar. A slider uses shooter1 as its middle and ignores shooter2.
std::vector<Vector3> ShooterPoints(const LevelData& level) {
    std::vector<Vector3> out;
    const Vector3 c1(level.shooter1.x, 0.0f, level.shooter1.y);
    if (level.shooterIsSlider) {
        const float half = level.sliderShooterLength * kSliderUnits * 0.5f;
        const Vector3 dir = SliderDirection(level.sliderShooterRot);
        // The small tolerance keeps the far end in spite of rounding in the repeated additions; a
        // half length of 1 gives 21 points, from -1 to 1.
        for (float s = -half; s <= half + 1e-4f; s += 0.1f)
            out.push_back(c1 + dir * s);
        return out;
    }
    out.push_back(c1);
    if (level.shooterCount == 2) out.emplace_back(level.shooter2.x, 0.0f, level.shooter2.y);
    return out;
}

// Crosses five aspect ratios with two bottom bar heights, giving ten setups, each 1080 wide; the
// heights run from 1920 to 2460. The remaining fields keep the defaults of ScreenSetup.
std::vector<ScreenSetup> SupportedScreens() {
    std::vector<ScreenSetup> out;
    for (float tall : {16.0f, 18.0f, 19.5f, 20.0f, 20.5f})
        for (float bottom : {130.0f, 150.0f}) {
            ScreenSetup s;
            s.Ws = 1080.0f;
            s.Hs = 1080.0f * tall / 9.0f;
            s.B = bottom;
            out.push_back(s);
        }
    return out;
}

std::vector<ScreenZone> ButtonZones(const ScreenSetup& s) {
    // The canvas height is fixed at R, so its width follows from the screen's shape. Zones are
    // measured from the lower left corner, with y pointing up.
    const float C = s.R / s.Hs * s.Ws;
    std::vector<ScreenZone> out;
    // Half of what the button leaves free in the top bar, so that it sits in the bar's middle. If
    // the bar is lower than the button the result would be negative, and the button starts at the
    // top edge instead.
    const float top = s.R - std::max(0.0f, (s.T - kPauseSize) * 0.5f);
    out.push_back(
        {kPauseMargin, top - kPauseSize, kPauseMargin + kPauseSize, top, "the pause button"});
    // With a bottom bar of 130 the centre is at 65 + 6 = 71, so the zones reach from 19 to 123.
    const float cy = s.B * 0.5f + kBonusLift;
    const char* names[3] = {"the fireball button", "the colour button", "the bomb button"};
    for (int i = 0; i < 3; ++i) {
        // The index minus one gives -1, 0 and 1, which places the three buttons at -140, 0 and 140
        // from the canvas centre.
        const float cx = C * 0.5f + (static_cast<float>(i) - 1.0f) * (kBonusSize + kBonusGap);
        out.push_back({cx - kBonusSize * 0.5f, cy - kBonusSize * 0.5f, cx + kBonusSize * 0.5f,
                       cy + kBonusSize * 0.5f, names[i]});
    }
    return out;
}

std::vector<std::string> ScreenZoneProblems(const LevelData& level,
                                            const std::vector<VertexPath>& paths) {
    std::vector<std::string> out;
    const std::vector<Vector3> shooters = ShooterPoints(level);
    // A slider is tested as a row of small circles along its bar, a fixed shooter as one larger
    // circle per platform.
    const float shooterRadius = level.shooterIsSlider ? kSliderThickness * 0.5f : kPlatformHalf;
    for (const ScreenSetup& s : SupportedScreens()) {
        const Framing f = FrameLevel(level, paths, s);
        const std::string at = " (" + AspectName(s) + ")";
        if (!TracksInsideBand(f)) out.push_back("track runs under a UI bar" + at);
        const float halfWidth = f.halfHeight * s.Ws / s.Hs;
        // The view is twice halfHeight tall in world units and R tall on the canvas. The buttons
        // are laid out in canvas units, so points and radii are converted before the comparison.
        const float toCanvas = s.R / (2.0f * f.halfHeight);
        auto canvasX = [&](Vector3 p) { return (p.x - (f.cameraX - halfWidth)) * toCanvas; };
        auto canvasY = [&](Vector3 p) { return (p.z - (f.cameraZ - f.halfHeight)) * toCanvas; };
        const auto zones = ButtonZones(s);
        auto touches = [&](Vector3 p, float worldRadius, const ScreenZone& z) {
            return CircleTouchesRect(canvasX(p), canvasY(p), worldRadius * toCanvas, z);
        };
        for (const ScreenZone& z : zones) {
            for (size_t t = 0; t < paths.size(); ++t) {
                const std::string track = "track " + std::to_string(t + 1);
                bool hit = false;
                // Follows the track with a ball's radius, since balls are wider than the line they
                // roll on. It stops at the first hit, so a track gets one such message for each
                // button and screen.
                for (float d = 0.0f; d <= paths[t].Length() && !hit; d += 0.1f)
                    hit = touches(paths[t].GetPointAtDistance(d), kBallDiameter * 0.5f, z);
                if (hit) out.push_back(track + " runs under " + z.name + at);
                // The gates get a test of their own because they have their own radius at the two
                // end points.
                const Vector3 ends[2] = {paths[t].GetPointAtDistance(0.0f),
                                         paths[t].GetPointAtDistance(paths[t].Length())};
                if (touches(ends[0], kGateRadius, z) || touches(ends[1], kGateRadius, z))
                    out.push_back(track + "'s gate lies under " + z.name + at);
            }
            for (const Vector3& p : shooters)
                if (touches(p, shooterRadius, z)) {
                    out.push_back(std::string("the shooter lies under ") + z.name + at);
                    // One touching point is enough; without the break a slider would repeat the
                    // message for each of its points.
                    break;
                }
        }
    }
    return out;
}

// Finds the box around tracks and shooter, then the smallest view that shows it between the bars,
// and from that the visible band's edges in world units. ScreenZoneProblems and CheckGeometry both
// build on this result, so a change here shifts their findings too.
Framing FrameLevel(const LevelData& level, const std::vector<VertexPath>& paths,
                   const ScreenSetup& s) {
    Framing f;
    bool first = true;
    auto include = [&](float x0, float x1, float z0, float z1) {
        // The first box replaces the fields rather than being merged, or their starting values
        // would pull the frame towards them.
        if (first) {
            f.minX = x0, f.maxX = x1, f.minZ = z0, f.maxZ = z1;
            first = false;
            return;
        }
        f.minX = std::min(f.minX, x0);
        f.maxX = std::max(f.maxX, x1);
        f.minZ = std::min(f.minZ, z0);
        f.maxZ = std::max(f.maxZ, z1);
    };
    for (const VertexPath& p : paths) {
        const auto& b = p.Bounds();
        include(b.min.x, b.max.x, b.min.z, b.max.z);
    }
    // Kept before the shooter widens the box, because TracksInsideBand judges the tracks by
    // themselves.
    f.trackMinX = f.minX, f.trackMaxX = f.maxX, f.trackMinZ = f.minZ, f.trackMaxZ = f.maxZ;
    if (level.shooterIsSlider) {
        const Vector3 along = SliderDirection(level.sliderShooterRot) *
                              (level.sliderShooterLength * kSliderUnits * 0.5f);
        const Vector3 across =
            Vector3(-along.z, 0.0f, along.x).normalized() * (kSliderThickness * 0.5f);
        // The upright box around a turned bar reaches as far as its half length and half thickness
        // projected on each axis. A bar of half length 2 at 0 degrees gives 2 + 0 + 0.2 = 2.2 in x
        // and 0 + 0.25 + 0.2 = 0.45 in z.
        const float ex = std::fabs(along.x) + std::fabs(across.x) + kSliderMargin;
        const float ez = std::fabs(along.z) + std::fabs(across.z) + kSliderMargin;
        include(level.shooter1.x - ex, level.shooter1.x + ex, level.shooter1.y - ez,
                level.shooter1.y + ez);
    } else {
        include(level.shooter1.x - kPlatformHalf, level.shooter1.x + kPlatformHalf,
                level.shooter1.y - kPlatformHalf, level.shooter1.y + kPlatformHalf);
        if (level.shooterCount == 2)
            include(level.shooter2.x - kPlatformHalf, level.shooter2.x + kPlatformHalf,
                    level.shooter2.y - kPlatformHalf, level.shooter2.y + kPlatformHalf);
    }

    const float F = s.R - (s.T + s.B);
    // The extra unit leaves half a unit free on each side of the box; the next line does the same
    // for the depth.
    const float W = f.maxX - f.minX + 1.0f;
    const float D = f.maxZ - f.minZ + 1.0f;
    const float C = s.R / s.Hs * s.Ws;
    // Height decides if the box is taller in shape than the free area, otherwise width does. With
    // R = 2000, both bars 100 and a canvas 1000 wide, a box of W = 9 and D = 18 compares 18 with
    // 16.2, so height decides: 2000 * 18 * 0.5 / 1800 = 10.
    f.halfHeight = D > W * F / C ? s.R * D * 0.5f / F : W * s.Hs / s.Ws * 0.5f;
    f.cameraX = 0.5f * (f.minX + f.maxX);
    // Unequal bars move the free area's middle away from the screen's middle, so the camera shifts
    // to keep the box centred between them. A bottom bar 100 higher than the top one, with R =
    // 2000 and halfHeight 10, moves it down by 0.5.
    f.cameraZ = 0.5f * (f.minZ + f.maxZ) - (s.B - s.T) / s.R * f.halfHeight;
    const float halfWidth = f.halfHeight * s.Ws / s.Hs;
    f.bandLeft = f.cameraX - halfWidth;
    f.bandRight = f.cameraX + halfWidth;
    // A bar of T canvas units covers 2 * halfHeight * T / R world units; the bottom edge is found
    // the same way from B.
    f.bandTop = f.cameraZ + f.halfHeight - 2.0f * f.halfHeight * s.T / s.R;
    f.bandBottom = f.cameraZ - f.halfHeight + 2.0f * f.halfHeight * s.B / s.R;
    // Uses the screen's height Hs, not the canvas height R, so the result is in screen pixels and
    // can be held against minBallPixels.
    f.ballPixels = kBallDiameter / (2.0f * f.halfHeight) * s.Hs;
    return f;
}

// The track box holds the centre line, so a ball's radius is added on each side. Left and right
// are checked against the screen's edges, top and bottom against the bars.
bool TracksInsideBand(const Framing& f) {
    const float r = kBallDiameter * 0.5f;
    return f.trackMinX - r >= f.bandLeft && f.trackMaxX + r <= f.bandRight &&
           f.trackMinZ - r >= f.bandBottom && f.trackMaxZ + r <= f.bandTop;
}

// Runs through the tests without stopping at the first failure, so one report can name several
// problems. The min and max fields are running extremes whose starting values come from
// GeometryReport. The given screen sets the framing kept in the report, while the button zones are
// checked on each supported screen.
GeometryReport CheckGeometry(const LevelData& level, const GeometryLimits& lim,
                             const ScreenSetup& screen) {
    GeometryReport rep;
    // Any path count other than 2 is treated as a single track.
    const int tracks = level.pathCount == 2 ? 2 : 1;
    std::vector<VertexPath> paths;
    std::vector<std::vector<Vector3>> samples;
    for (int t = 0; t < tracks; ++t) {
        const auto& pts = t == 0 ? level.path1 : level.path2;
        paths.push_back(PellixEditor::TrackVertexPath(pts));
        samples.push_back(Samples(paths.back()));
        rep.lengths.push_back(paths.back().Length());
        // Smooth joints: each anchor's two controls on one line through it, on opposite sides.
        for (size_t a = 3; a + 1 < pts.size(); a += 3) {
            // Anchors sit at every third point with two controls between them. The loop visits the
            // inner anchors, since the first and last have a control on one side only.
            const auto in = pts[a] - pts[a - 1];
            const auto out = pts[a + 1] - pts[a];
            const float li = in.magnitude(), lo = out.magnitude();
            // A control lying on its anchor gives no direction, and the division below would blow
            // up.
            if (li < 1e-5f || lo < 1e-5f) continue;
            const float sine = std::fabs(in.x * out.y - in.y * out.x) / (li * lo);
            const float dot = in.x * out.x + in.y * out.y;
            // The sine is 0 for a straight joint, but also for one that turns right back on
            // itself; the sign of the dot product tells these apart, and a reversal counts as the
            // worst value, 1. Incoming (1, 0) and outgoing (1, 1) give about 0.71.
            rep.maxC1Error = std::max(rep.maxC1Error, dot < 0 ? 1.0f : sine);
        }
    }
    if (rep.maxC1Error > lim.maxC1Error)
        rep.problems.push_back("kink at an anchor (sine " + Fmt(rep.maxC1Error) + ")");

    rep.framing = FrameLevel(level, paths, screen);
    if (!TracksInsideBand(rep.framing)) rep.problems.push_back("track runs under a UI bar");
    for (std::string& p : ScreenZoneProblems(level, paths))
        rep.problems.push_back(std::move(p));
    if (rep.framing.ballPixels < lim.minBallPixels)
        rep.problems.push_back("board too large: balls " + Fmt(rep.framing.ballPixels) + " px");

    const float toDeg = 180.0f / std::numbers::pi_v<float>;
    for (int t = 0; t < tracks; ++t) {
        const auto& sm = samples[t];
        // Signed, so that the index sums and differences below also work on short lists.
        const int n = static_cast<int>(sm.size());
        const float length = rep.lengths[t];
        auto crossings = PellixEditor::CheckCrossedPoints(paths[t], t);
        rep.crossings += static_cast<int>(crossings.size());
        for (const auto& c : crossings) {
            const Vector3 u = paths[t].GetDirectionAtDistance(c.first_point_d);
            const Vector3 v = paths[t].GetDirectionAtDistance(c.second_point_d);
            // The absolute value folds the angle into 0 to 90 degrees, whichever way the passes
            // run: directions 150 degrees apart count as 30. The clamp keeps rounding from pushing
            // the value above 1, where acos has no result.
            const float dot = std::clamp(std::fabs(Vector3::Dot(u, v)), 0.0f, 1.0f);
            const float angle = std::acos(dot) * toDeg;
            rep.minCrossAngleDeg = std::min(rep.minCrossAngleDeg, angle);
            if (c.first_point_d < 1.0f || c.second_point_d > length - 1.5f)
                rep.problems.push_back("crossing too near an end of track " + std::to_string(t));
        }
        for (size_t i = 0; i < crossings.size(); ++i)
            for (size_t j = i + 1; j < crossings.size(); ++j) {
                // Each crossing has a sample index on both of its passes, so two crossings are
                // compared in four combinations; fewer than 15 samples between any of them counts
                // as overlapping.
                const int idx[2][2] = {
                    {crossings[i].first_point_idx, crossings[i].second_point_idx},
                    {crossings[j].first_point_idx, crossings[j].second_point_idx}};
                for (int a : idx[0])
                    for (int b : idx[1])
                        if (std::abs(a - b) < 15)
                            rep.problems.push_back("two crossings on top of each other");
            }
        if (rep.minCrossAngleDeg < lim.minCrossAngleDeg)
            rep.problems.push_back("crossing at " + Fmt(rep.minCrossAngleDeg) + " degrees");

        // Around a crossing the two passes are close by nature, so pairs within 15 samples of it
        // on both passes are left out of the gap test. Both orders are tried, so it does not
        // matter which index belongs to which pass.
        auto nearCrossing = [&](int i, int j) {
            for (const auto& c : crossings) {
                if (std::abs(i - c.first_point_idx) <= 15 && std::abs(j - c.second_point_idx) <= 15)
                    return true;
                if (std::abs(j - c.first_point_idx) <= 15 && std::abs(i - c.second_point_idx) <= 15)
                    return true;
            }
            return false;
        };
        // The straight distance between samples ten steps apart is longest on a straight piece and
        // shrinks as the track bends, so a small value means a tight curve.
        float minChord = 1e9f;
        for (int i = 0; i + 10 < n; ++i)
            minChord = std::min(minChord, Vector3::Distance(sm[i], sm[i + 10]));
        if (minChord < lim.minTurnChord) rep.problems.push_back("curve too tight");
        for (int i = 0; i < n; ++i)
            for (int j = i + 22; j < n; ++j) {
                // Partners start 22 samples further on, because nearer ones are close simply by
                // being neighbours on the same piece of track.
                const float d = Vector3::Distance(sm[i], sm[j]);
                // The distance is compared first, so the walk over the crossings runs just for
                // pairs that would lower the minimum.
                if (d >= rep.minPassGap || nearCrossing(i, j)) continue;
                rep.minPassGap = d;
            }
        if (rep.minPassGap < lim.minPassGap)
            rep.problems.push_back("passes of track " + std::to_string(t) + " " +
                                   Fmt(rep.minPassGap) + " apart");
        // Counts the crossings a second time, straight from the sampled line, as a cross-check on
        // the search. Partners start at i + 2 because neighbouring segments share an end point.
        int cuts = 0;
        for (int i = 0; i + 1 < n; ++i)
            for (int j = i + 2; j + 1 < n; ++j)
                if (SegmentsCut(sm[i], sm[i + 1], sm[j], sm[j + 1])) ++cuts;
        rep.polylineCrossings += cuts;
    }
    // Compares the totals over the tracks; a difference means that the crossing-based tests above
    // may have missed or invented a spot.
    if (rep.polylineCrossings != rep.crossings)
        rep.problems.push_back("crossing search found " + std::to_string(rep.crossings) +
                               " crossings, the line cuts itself " +
                               std::to_string(rep.polylineCrossings) + " times");
    // Compares each sample of one track with each of the other, so two tracks that cross show up
    // as a gap near 0.
    if (tracks == 2) {
        for (const Vector3& p : samples[0])
            for (const Vector3& q : samples[1])
                rep.minTrackGap = std::min(rep.minTrackGap, Vector3::Distance(p, q));
        if (rep.minTrackGap < lim.minTrackGap)
            rep.problems.push_back("the two tracks come " + Fmt(rep.minTrackGap) + " close");
    }
    // Measured from the shooter's centre points to the track's centre line. No radius is taken
    // off, so minShooterClearance has to allow for the platform and the ball.
    for (const Vector3& s : ShooterPoints(level))
        for (const auto& sm : samples)
            for (const Vector3& p : sm)
                rep.minShooterClearance =
                    std::min(rep.minShooterClearance, Vector3::Distance(s, p));
    if (rep.minShooterClearance < lim.minShooterClearance)
        rep.problems.push_back("shooter " + Fmt(rep.minShooterClearance) + " from a track");
    return rep;
}

}  // namespace pellix::levelgen
