#pragma once
// Where a track passes over itself. The editor runs this when a level is saved and the level
// generator when it writes one; the board only reads the stored distances.
#include <ostream>
#include <vector>

#include "data/LevelData.h"
#include "engine/path/VertexPath.h"

namespace PellixEditor {

// One place where a track meets itself. Sample indices count steps of kCrossSampleStep along the
// track; the first index is always the earlier pass (drawn underneath, a tunnel), the second the
// later pass (drawn on top, a bridge).
struct CrossPoint {
    int first_point_idx = 0;
    int second_point_idx = 0;
    int path = 0;                 // track index, 0 or 1
    float d = 0.0f;               // distance between the two samples that stand for the crossing
    float first_point_d = 0.0f;   // first_point_idx x kCrossSampleStep, along the track
    float second_point_d = 0.0f;  // second_point_idx x kCrossSampleStep
};

inline constexpr float kCrossSampleStep = 0.1f;
// Samples closer than this (in index steps) are neighbours on one pass, not two passes.
inline constexpr int kCrossMinIndexGap = 10;
// Samples of two passes this close (world units) count as touching.
inline constexpr float kCrossMaxDistance = 0.2f;
// A touching pair whose earlier sample lies within this many steps of a crossing already found
// is the same crossing seen again.
inline constexpr int kCrossMergeIndexGap = 5;

// The crossings of one track, in the order they were first met. With `log` given, each is also
// written as "CROSSPOINT n a b d".
std::vector<CrossPoint> CheckCrossedPoints(const pellix::engine::VertexPath& path, int track,
                                           std::ostream* log = nullptr);

// Every present track of the record (track 1 only with pathCount 2), each on its own samples;
// tracks are never tested against each other.
std::vector<CrossPoint> CheckCrossedPoints(const pellix::LevelData& level,
                                           std::ostream* log = nullptr);

// Writes the crossings into the record as the editor saves them: crosses1 (and crosses2 with two
// tracks) emptied, then each crossing's two distances appended to its track's list, earlier pass
// first.
void StoreCrossings(const std::vector<CrossPoint>& crossings, pellix::LevelData& level);

}  // namespace PellixEditor
