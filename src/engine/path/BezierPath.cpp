/*
 * Edits the flat point list of a cubic Bezier chain while keeping its 3k + 1 layout. Segments are
 * added or removed three points at a time, and incoming points pass through Flatten so that an XZ
 * path stays on its plane. Operations that change the path end in Touch, which gives it a new
 * version; ignored calls leave the version alone.
 */
#include "engine/path/BezierPath.h"

#include <algorithm>
#include <atomic>

namespace pellix::engine {

namespace {

// Shared by every path so that a version number identifies one state of one path.
std::atomic<uint64_t> versionCounter{0};

constexpr std::array<Vector3, 4> kStartingSegment = {
    Vector3{-2.0f, 0.0f, 0.0f}, Vector3{-1.0f, 0.0f, 1.0f}, Vector3{1.0f, 0.0f, -1.0f},
    Vector3{2.0f, 0.0f, 0.0f}};

}  // namespace

BezierPath::BezierPath(PathSpace space_)
    : points(kStartingSegment.begin(), kStartingSegment.end()), space(space_) {
    for (auto& p : points)
        p = Flatten(p);
    Touch();
}

// Rounds the count down to whole segments: 6 points give 5 / 3 * 3 + 1 = 4, and 8 give 7. Two
// points a, b become a, b, b, b. The empty list is handled first because back() needs an element.
BezierPath::BezierPath(std::span<const Vector3> given, PathSpace space_) : space(space_) {
    if (given.empty()) {
        points.assign(kStartingSegment.begin(), kStartingSegment.end());
    } else if (given.size() < 4) {
        points.assign(given.begin(), given.end());
        points.resize(4, given.back());
    } else {
        const size_t whole = (given.size() - 1) / 3 * 3 + 1;
        points.assign(given.begin(), given.begin() + static_cast<std::ptrdiff_t>(whole));
    }
    for (auto& p : points)
        p = Flatten(p);
    Touch();
}

// Flattening discards y for good; switching back to XYZ does not restore it.
void BezierPath::SetSpace(PathSpace newSpace) {
    if (newSpace == space) return;
    space = newSpace;
    for (auto& p : points)
        p = Flatten(p);
    Touch();
}

Vector3 BezierPath::GetPoint(int i) const {
    return points[static_cast<size_t>(std::clamp(i, 0, NumPoints() - 1))];
}

void BezierPath::SetPoint(int i, Vector3 p) {
    if (i < 0 || i >= NumPoints()) return;
    points[static_cast<size_t>(i)] = Flatten(p);
    Touch();
}

void BezierPath::MovePoint(int i, Vector3 p) {
    if (i < 0 || i >= NumPoints()) return;
    const Vector3 target = Flatten(p);
    // Measured from the flattened target and before the point is overwritten, so in XZ the
    // controls are shifted within the plane.
    const Vector3 delta = target - points[static_cast<size_t>(i)];
    points[static_cast<size_t>(i)] = target;
    if (IsAnchorIndex(i)) {
        // The first and last anchors have a control on one side only, hence the two bounds checks.
        if (i + 1 < NumPoints()) points[static_cast<size_t>(i + 1)] += delta;
        if (i - 1 >= 0) points[static_cast<size_t>(i - 1)] += delta;
    }
    Touch();
}

void BezierPath::AddSegmentToEnd(Vector3 newAnchor) {
    // Copies, since push_back may reallocate the points. On the starting segment, anchor (2, 0, 0)
    // and incoming (1, 0, -1) give a first control of (3, 0, 1).
    const Vector3 anchor = points.back();
    const Vector3 incoming = points[points.size() - 2];
    const Vector3 first = anchor * 2.0f - incoming;
    const Vector3 a = Flatten(newAnchor);
    points.push_back(Flatten(first));
    points.push_back(Flatten((first + a) * 0.5f));
    points.push_back(a);
    Touch();
}

void BezierPath::AddSegmentToStart(Vector3 newAnchor) {
    const Vector3 anchor = points[0];
    const Vector3 outgoing = points[1];
    const Vector3 first = anchor * 2.0f - outgoing;  // becomes the old anchor's incoming control
    const Vector3 a = Flatten(newAnchor);
    // Listed in path order: new anchor, its outgoing control, then the old anchor's incoming
    // control.
    const std::array<Vector3, 3> added = {a, Flatten((first + a) * 0.5f), Flatten(first)};
    points.insert(points.begin(), added.begin(), added.end());
    Touch();
}

void BezierPath::DeleteSegment(int anchorIndex) {
    if (NumSegments() <= 1) return;
    if (anchorIndex < 0 || anchorIndex >= NumPoints()) return;
    // Indices 2, 3 and 4 all give anchor 1.
    const int anchor = (anchorIndex + 1) / 3;  // a control stands for the anchor it belongs to
    const int last = NumAnchorPoints() - 1;
    auto begin = points.begin();
    if (anchor == 0) {
        // An end anchor goes with its one control and the neighbour's control facing it, so the
        // path again ends on an anchor.
        points.erase(begin, begin + 3);
    } else if (anchor == last) {
        points.erase(points.end() - 3, points.end());
    } else {
        // For anchor 1 this erases points 2 to 4; points 0, 1, 5 and 6 then form one segment with
        // the neighbours' outer controls.
        const auto at = begin + (3 * anchor - 1);
        points.erase(at, at + 3);
    }
    Touch();
}

std::array<Vector3, 4> BezierPath::GetPointsInSegment(int segment) const {
    const size_t s = static_cast<size_t>(std::clamp(segment, 0, NumSegments() - 1)) * 3;
    return {points[s], points[s + 1], points[s + 2], points[s + 3]};
}

Vector3 BezierPath::Flatten(Vector3 p) const {
    if (space == PathSpace::XZ) p.y = 0.0f;
    return p;
}

void BezierPath::Touch() {
    // fetch_add returns the old value, so the first version is 1. Relaxed order is enough because
    // only uniqueness matters; the counter does not synchronise the points between threads.
    version = versionCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace pellix::engine
