// The yardstick of the chain pass: the least any chain pass can do per ball, which is to advance
// a float along a polyline and find its point by walking from the edge it was on last frame.
// 300 floats on the very vertices of the chain pass's two tracks (the board builds them from the
// same level), moved at the chain's normal speed and put back every 4096 frames like the balls.
// `make bench` prints the chain pass as a multiple of this.
#include <benchmark/benchmark.h>

#include <vector>

#include "balls/BallPool.h"
#include "board/harness/BoardHarness.h"
#include "engine/core/Vector3.h"

namespace pellix::testing_board {
namespace {

constexpr int kFloatsPerTrack = 150;

// The level of the chain pass (bench/board_chain.cpp): keep the two in step.
std::vector<LevelPoint> Winding(int segments, float z0, float dz) {
    std::vector<LevelPoint> pts;
    pts.push_back({-4.0f, z0});
    for (int s = 0; s < segments; ++s) {
        const float side = s % 2 == 0 ? 1.0f : -1.0f;
        const float z = z0 + dz * static_cast<float>(s);
        pts.push_back({-4.0f * side + 3.0f * side, z + dz * 0.2f});
        pts.push_back({4.0f * side - 3.0f * side, z + dz * 0.8f});
        pts.push_back({4.0f * side, z + dz});
    }
    return pts;
}

LevelData LongTwoTrackLevel() {
    LevelData level;
    level.pathCount = 2;
    level.path1 = Winding(12, -30.0f, 5.0f);
    level.path2 = Winding(12, -29.0f, 5.0f);
    level.crosses1 = {20.0f, 40.0f};
    level.crosses2 = {30.0f, 50.0f};
    level.shooter1 = {0.0f, 0.0f};
    level.shooterCount = 1;
    level.ballsCount = 2 * kFloatsPerTrack;
    level.colorCount = 4;
    level.minConsecutive = 1;
    level.maxConsecutive = 3;
    level.fastSpeedPercent = 0.05f;
    level.normalSpeedPercent = 0.95f;
    return level;
}

// A track as bare arrays: no class, no end rules, nothing but the walk.
struct Polyline {
    std::vector<float> cum;
    std::vector<engine::Vector3> points;
};

struct Mover {
    float d;
    int edge;
};

void Reset(std::vector<Mover>& movers, float spacing) {
    for (size_t i = 0; i < movers.size(); ++i) {
        movers[i] = {1.0f + spacing * static_cast<float>(i % kFloatsPerTrack), 0};
    }
}

void BM_BarePolylineLoop(benchmark::State& state) {
    BoardHarness h(LongTwoTrackLevel());
    GameManager& gm = h.gm();
    std::vector<Polyline> tracks;
    for (const auto& path : gm._Paths) {
        const auto cum = path.CumulativeLengthAtEachVertex();
        const auto pts = path.Points();
        tracks.push_back({{cum.begin(), cum.end()}, {pts.begin(), pts.end()}});
    }
    const float step = gm.SpeedValue(GameManager::Speed::Normal) / 60.0f;
    const float spacing = gm._BallPool->ballDiameter;
    std::vector<Mover> movers(2 * kFloatsPerTrack);
    std::vector<engine::Vector3> out(movers.size());
    Reset(movers, spacing);
    int frames = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < movers.size(); ++i) {
            const Polyline& track = tracks[i / kFloatsPerTrack];
            const float* cum = track.cum.data();
            const int lastEdge = static_cast<int>(track.cum.size()) - 2;
            Mover& m = movers[i];
            m.d += step;
            int a = m.edge;
            while (a < lastEdge && cum[a + 1] <= m.d)
                ++a;
            while (a > 0 && cum[a] > m.d)
                --a;
            m.edge = a;
            const float edge = cum[a + 1] - cum[a];
            const float t = edge > 0.0f ? (m.d - cum[a]) / edge : 0.0f;
            out[i] = engine::Vector3::LerpUnclamped(track.points[static_cast<size_t>(a)],
                                                    track.points[static_cast<size_t>(a) + 1], t);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        if (++frames == 4096) {
            state.PauseTiming();
            frames = 0;
            Reset(movers, spacing);
            state.ResumeTiming();
        }
    }
    state.counters["balls"] = static_cast<double>(movers.size());
    state.counters["per_ball"] = benchmark::Counter(
        static_cast<double>(movers.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BarePolylineLoop);

}  // namespace
}  // namespace pellix::testing_board
