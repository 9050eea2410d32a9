// The chain pass: two tracks of 150 balls each, moved once per iteration. Reported as time per
// ball per frame (target: at most 100 ns).
#include <benchmark/benchmark.h>

#include <cmath>

#include "balls/BallPool.h"
#include "board/harness/BoardHarness.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

namespace pellix::testing_board {
namespace {

constexpr int kBallsPerTrack = 150;

// A long winding track: `segments` S-bends across the board, about 9 units each.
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
    level.ballsCount = 2 * kBallsPerTrack;
    level.colorCount = 4;
    level.minConsecutive = 1;
    level.maxConsecutive = 3;
    level.fastSpeedPercent = 0.05f;
    level.normalSpeedPercent = 0.95f;
    return level;
}

void Fill(GameManager& gm, float start) {
    const float D = gm._BallPool->ballDiameter;
    for (int p = 0; p < 2; ++p) {
        auto& chain = gm.ballsOnPath[p];
        if (chain.empty()) {
            for (int i = 0; i < kBallsPerTrack; ++i) {
                Ball* b = gm._BallPool->GetBallFromPool();
                b->SetColor(i % 4);
                b->onPath = true;
                b->pathId = p;
                b->trans->SetParent(gm.ballsOnPathContainer[p]);
                b->shadowTrans->SetParent(gm.ballsOnPathContainer[p]);
                chain.push_back(b);
                gm.AddColorCount(b);
            }
            gm.ballsOnPathCount[p] = kBallsPerTrack;
        }
        for (int i = 0; i < kBallsPerTrack; ++i) {
            chain[i]->distanceTravelled = start + D * static_cast<float>(i);
        }
    }
}

void BM_ChainPass(benchmark::State& state) {
    BoardHarness h(LongTwoTrackLevel());
    h.checkInvariantsEachFrame(false);
    GameManager& gm = h.gm();
    gm._GameData.ballInitiated = gm._ballTargets;  // nothing more enters
    gm.initBoostCompleted = true;
    Fill(gm, 1.0f);
    int frames = 0;
    for (auto _ : state) {
        gm.MoveBalls();
        if (++frames == 4096) {
            state.PauseTiming();
            frames = 0;
            gm.gameLost = false;
            Fill(gm, 1.0f);
            state.ResumeTiming();
        }
    }
    const int balls = gm.ballsOnPathCount[0] + gm.ballsOnPathCount[1];
    state.counters["balls"] = balls;
    state.counters["per_ball"] = benchmark::Counter(
        static_cast<double>(balls),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainPass);

// The whole board frame (input, spawning check, chains, routines) with the same chains.
void BM_BoardFrame(benchmark::State& state) {
    BoardHarness h(LongTwoTrackLevel());
    h.checkInvariantsEachFrame(false);
    GameManager& gm = h.gm();
    gm._GameData.ballInitiated = gm._ballTargets;
    gm.initBoostCompleted = true;
    Fill(gm, 1.0f);
    int frames = 0;
    for (auto _ : state) {
        engine::Engine::Frame(1.0f / 60.0f);
        if (++frames == 4096) {
            state.PauseTiming();
            frames = 0;
            gm.gameLost = false;
            Fill(gm, 1.0f);
            state.ResumeTiming();
        }
    }
    state.counters["per_ball"] =
        benchmark::Counter(2.0 * kBallsPerTrack, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_BoardFrame);

}  // namespace
}  // namespace pellix::testing_board
