/*
 * Finds where a sampled track comes close to itself and turns each such place into one pair of
 * distances along the track. The path form samples the curve, compares the samples pairwise and
 * merges repeated sightings; the level form runs it once per track and tags the results with the
 * track index. StoreCrossings then splits them by that tag into the level's two lists.
 */
#include "editor/CrossingSearch.h"

#include <algorithm>
#include <cstdlib>

#include "editor/TrackPath.h"

namespace PellixEditor {

using pellix::engine::Vector3;

std::vector<CrossPoint> CheckCrossedPoints(const pellix::engine::VertexPath& path, int track,
                                           std::ostream* log) {
    std::vector<Vector3> samples;
    const float length = path.Length();
    // Walked by repeated addition, as the editor always has; the stored distances come from the
    // indices, so rounding of the walk never shows in a record.
    for (float d = 0.0f; d < length; d += kCrossSampleStep)
        samples.push_back(path.GetPointAtDistance(d));

    std::vector<CrossPoint> found;
    const int n = static_cast<int>(samples.size());
    // The full square is walked, so each pair comes up twice, as (a, b) and (b, a); a length of
    // 100 gives about 1000 samples and a million pairs.
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
            if (std::abs(a - b) < kCrossMinIndexGap) continue;
            const float d = Vector3::Distance(samples[a], samples[b]);
            if (d > kCrossMaxDistance) continue;
            // Only a is compared, but with both ends: with 40 and 90 stored, a = 42 matches the
            // first, and the mirrored visit at a = 90 matches the second instead of adding the
            // crossing again.
            auto same = std::find_if(found.begin(), found.end(), [&](const CrossPoint& c) {
                return std::abs(a - c.first_point_idx) < kCrossMergeIndexGap ||
                       std::abs(a - c.second_point_idx) < kCrossMergeIndexGap;
            });
            if (same != found.end()) {
                // The closest pair stands for the crossing; on a tie the one found earlier stays.
                if (d < same->d) {
                    same->first_point_idx = std::min(a, b);
                    same->second_point_idx = std::max(a, b);
                    same->d = d;
                }
                continue;
            }
            CrossPoint c;
            c.first_point_idx = std::min(a, b);
            c.second_point_idx = std::max(a, b);
            c.path = track;
            c.d = d;
            found.push_back(c);
        }
    }
    for (size_t i = 0; i < found.size(); ++i) {
        CrossPoint& c = found[i];
        // Worked out in double so a record stores 64.7 rather than 64.700005.
        c.first_point_d = static_cast<float>(c.first_point_idx * 0.1);
        c.second_point_d = static_cast<float>(c.second_point_idx * 0.1);
        if (log != nullptr)
            *log << "CROSSPOINT " << i << ' ' << c.first_point_idx << ' ' << c.second_point_idx
                 << ' ' << c.d << '\n';
    }
    return found;
}

std::vector<CrossPoint> CheckCrossedPoints(const pellix::LevelData& level, std::ostream* log) {
    std::vector<CrossPoint> all;
    const int tracks = level.pathCount == 2 ? 2 : 1;
    for (int t = 0; t < tracks; ++t) {
        const auto& points = t == 0 ? level.path1 : level.path2;
        if (points.empty()) continue;
        auto found = CheckCrossedPoints(TrackVertexPath(points), t, log);
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

void StoreCrossings(const std::vector<CrossPoint>& crossings, pellix::LevelData& level) {
    level.crosses1.clear();
    level.crosses2.clear();
    for (const CrossPoint& c : crossings) {
        auto& list = c.path == 0 ? level.crosses1 : level.crosses2;
        // Unless the level has two tracks, crossings of track 1 are dropped and crosses2 stays
        // empty.
        if (c.path == 1 && level.pathCount != 2) continue;
        list.push_back(c.first_point_d);
        list.push_back(c.second_point_d);
    }
}

}  // namespace PellixEditor
