/*
 * Turns a level's stored control points into the path tools sample: TrackBezier builds the curve
 * in the x-z plane and TrackVertexPath turns it into a polyline.
 */
#include "editor/TrackPath.h"

namespace PellixEditor {

using pellix::engine::BezierPath;
using pellix::engine::PathSpace;
using pellix::engine::Vector3;

BezierPath TrackBezier(const std::vector<pellix::LevelPoint>& points) {
    BezierPath bezier(PathSpace::XZ);
    if (points.size() < 4) return bezier;
    auto at = [&](size_t k) { return Vector3(points[k].x, 0.0f, points[k].y); };
    for (int k = 0; k < 4; ++k)
        bezier.SetPoint(k, at(static_cast<size_t>(k)));
    // Each further segment takes three points: with 7 points, 4 and 5 are controls and 6 the
    // anchor. An incomplete group at the end is dropped.
    for (size_t j = 4; j + 2 < points.size(); j += 3) {
        bezier.AddSegmentToEnd(at(j + 2));
        // The segment has to exist before its controls can be set.
        bezier.SetPoint(static_cast<int>(j), at(j));
        bezier.SetPoint(static_cast<int>(j + 1), at(j + 1));
    }
    return bezier;
}

pellix::engine::VertexPath TrackVertexPath(const std::vector<pellix::LevelPoint>& points) {
    return pellix::engine::VertexPath(TrackBezier(points),
                                      pellix::engine::VertexPathSettings{0.0f, 0.0f, 10.0f});
}

}  // namespace PellixEditor
