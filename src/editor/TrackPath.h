#pragma once
// A level record's track as the board samples it, for tools that must see exactly the polyline
// the balls roll along (crossing search, level generator, level checks).
#include <vector>

#include "data/LevelData.h"
#include "engine/path/BezierPath.h"
#include "engine/path/VertexPath.h"

namespace PellixEditor {

// The Bezier path of a stored control polygon, put together the way the board does it: points 0
// to 3 set, then one segment added per further anchor with its two controls set as stored. A list
// with fewer than four points gives the library's starting segment.
pellix::engine::BezierPath TrackBezier(const std::vector<pellix::LevelPoint>& points);

// The board's vertex path of that track (no angle tolerance, no minimum spacing, ten samples per
// unit of segment length).
pellix::engine::VertexPath TrackVertexPath(const std::vector<pellix::LevelPoint>& points);

}  // namespace PellixEditor
