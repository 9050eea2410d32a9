#pragma once
// A chain of cubic Bezier segments. Points are stored as
//   anchor0, control0out, control1in, anchor1, control1out, control2in, anchor2, ...
// so a path of k segments holds 3k + 1 points, anchor a sits at index 3a, and segment s uses
// points 3s ... 3s + 3. The path is always open and always has at least one segment.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace pellix::engine {

// Earlier names of the path API's vector and rotation types.
using PathVector3 = Vector3;
using PathQuaternion = Quaternion;

// Where the points live. XZ is the board's horizontal plane: every point is kept at y = 0, a 2-D
// level point (x, y) being stored as (x, 0, y). XYZ keeps points exactly as given.
enum class PathSpace { XYZ = 0, XZ = 2 };

// How a control point relates to its anchor's other control. Only Free is offered: every point
// is used exactly as stored; nothing is mirrored or aligned behind the caller's back.
enum class ControlMode { Free = 0 };

class BezierPath {
public:
    // The starting segment of a new track: a gentle S from (-2, 0, 0) to (2, 0, 0).
    explicit BezierPath(PathSpace space = PathSpace::XZ);

    // Takes whole segments from `points` (3k + 1 of them). Trailing points that do not complete a
    // segment are dropped; fewer than four points are padded with the last one given (an empty
    // list gives the starting segment), so bad level data never leaves a path without a segment.
    explicit BezierPath(std::span<const Vector3> points, PathSpace space = PathSpace::XZ);

    PathSpace Space() const { return space; }
    // Changing to XZ flattens every point onto y = 0.
    void SetSpace(PathSpace newSpace);
    ControlMode GetControlMode() const { return ControlMode::Free; }
    void SetControlMode(ControlMode) {}

    int NumPoints() const { return static_cast<int>(points.size()); }
    int NumSegments() const { return (NumPoints() - 1) / 3; }
    int NumAnchorPoints() const { return NumSegments() + 1; }
    static bool IsAnchorIndex(int i) { return i % 3 == 0; }

    // Point i; an index outside the path is clamped to the nearest end.
    Vector3 GetPoint(int i) const;
    std::span<const Vector3> Points() const { return points; }

    // Puts point i exactly at `p` (flattened in XZ). An anchor moves alone; its controls stay
    // where they are. Indices outside the path are ignored.
    void SetPoint(int i, Vector3 p);
    // What an editor's drag does: like SetPoint, but an anchor carries its controls along so the
    // curve keeps its shape around it.
    void MovePoint(int i, Vector3 p);

    // Appends a segment ending at `newAnchor`. Its first control mirrors the last anchor's
    // incoming control about that anchor (a smooth joint); the second lies halfway between the
    // first and the new anchor. Callers that know the controls set them afterwards.
    void AddSegmentToEnd(Vector3 newAnchor);
    // The same at the start: `newAnchor` becomes anchor 0 and every old index moves up by 3.
    void AddSegmentToStart(Vector3 newAnchor);

    // Removes the anchor at point index `anchorIndex` with its controls, joining its neighbours.
    // A control's index refers to the anchor it belongs to; an index outside the path does
    // nothing. A path with one segment is left as it is: a path never has fewer than one.
    void DeleteSegment(int anchorIndex);

    // The four points of segment s (clamped to the path's segments).
    std::array<Vector3, 4> GetPointsInSegment(int segment) const;

    // Changes on every modification. Numbers come from one process-wide counter, so a version
    // never repeats, even between different paths.
    uint64_t Version() const { return version; }

private:
    Vector3 Flatten(Vector3 p) const;
    void Touch();

    std::vector<Vector3> points;
    PathSpace space = PathSpace::XZ;
    uint64_t version = 0;
};

}  // namespace pellix::engine
