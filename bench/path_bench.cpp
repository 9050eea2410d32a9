// Speed of the vertex-path queries the board makes every frame (a point per chain ball, a closest
// distance per shot) and of building a track's vertex path once per level.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/path/VertexPath.h"
#include "engine/path/WindingTrack.h"

namespace {

using pellix::engine::Vector3;
using pellix::engine::VertexPath;

const VertexPath& Track() {
    static const VertexPath path(pellix::engine::testing::MakeWindingTrack(30));
    return path;
}

// Distances spread over the track and a little beyond both ends, as balls before the entrance
// and past the exit ask for.
std::vector<float> QueryDistances(float length) {
    std::vector<float> d(1024);
    for (size_t i = 0; i < d.size(); ++i) {
        d[i] = -2.0f + (length + 4.0f) * static_cast<float>((i * 397) % d.size()) /
                           static_cast<float>(d.size());
    }
    return d;
}

void BM_GetPointAtDistance(benchmark::State& state) {
    const VertexPath& path = Track();
    const auto d = QueryDistances(path.Length());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.GetPointAtDistance(d[i]));
        i = (i + 1) & (d.size() - 1);
    }
    state.counters["vertices"] = path.NumPoints();
}
BENCHMARK(BM_GetPointAtDistance);

void BM_GetRotationAtDistance(benchmark::State& state) {
    const VertexPath& path = Track();
    const auto d = QueryDistances(path.Length());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.GetRotationAtDistance(d[i]));
        i = (i + 1) & (d.size() - 1);
    }
}
BENCHMARK(BM_GetRotationAtDistance);

void BM_GetClosestDistanceAlongPath(benchmark::State& state) {
    const VertexPath& path = Track();
    // points near the track (where shots are) and across the board
    std::vector<Vector3> points(256);
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector3 on = path.GetPointAtDistance(path.Length() * static_cast<float>(i) / 256);
        points[i] = on + Vector3{0.4f * static_cast<float>(i % 5) - 0.8f, 0.0f,
                                 0.3f * static_cast<float>(i % 7) - 0.9f};
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.GetClosestDistanceAlongPath(points[i]));
        i = (i + 1) & (points.size() - 1);
    }
    state.counters["vertices"] = path.NumPoints();
}
BENCHMARK(BM_GetClosestDistanceAlongPath);

void BM_BuildVertexPath(benchmark::State& state) {
    const auto bezier = pellix::engine::testing::MakeWindingTrack(30);
    for (auto _ : state) {
        VertexPath path(bezier);
        benchmark::DoNotOptimize(path.Length());
    }
}
BENCHMARK(BM_BuildVertexPath)->Unit(benchmark::kMicrosecond);

}  // namespace
