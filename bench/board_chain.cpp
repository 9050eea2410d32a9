// The chain pass: two tracks of 150 balls each, moved once per iteration. Reported as time per
// ball per frame (target: at most 100 ns).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "balls/BallPool.h"
#include "board/harness/BoardHarness.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

namespace pellix::testing_board {
namespace {

// The polyline yardstick has its own copy of this number and of the level below; a change here
// must be made there too, or the ratio compares different work.
constexpr int kBallsPerTrack = 150;

// A long winding track: `segments` S-bends across the board, about 9 units each.
std::vector<LevelPoint> Winding(int segments, float z0, float dz) {
    // Three points per bend after the first, so 12 bends give 37. Bends alternate in direction and
    // each starts where the last ended: with z0 = -30 and dz = 5 the first runs (-4, -30), (-1,
    // -29), (1, -26), (4, -25) and the second returns through (1, -24) and (-1, -21) to (-4, -20).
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

LevelData LongTwoTrackLevel(int segments = 12) {
    LevelData level;
    level.pathCount = 2;
    level.path1 = Winding(segments, -30.0f, 5.0f);
    // The same shape as the first track, one unit further along z.
    level.path2 = Winding(segments, -29.0f, 5.0f);
    level.crosses1 = {20.0f, 40.0f};
    level.crosses2 = {30.0f, 50.0f};
    level.shooter1 = {0.0f, 0.0f};
    level.shooterCount = 1;
    level.ballsCount = 2 * kBallsPerTrack;  // the scaling series raises it
    level.colorCount = 4;
    level.minConsecutive = 1;
    level.maxConsecutive = 3;
    level.fastSpeedPercent = 0.05f;
    level.normalSpeedPercent = 0.95f;
    return level;
}

// Puts both chains at their starting places. The first call takes balls from the pool; later calls
// find the chains filled and only rewrite the distances, so a restart neither draws on the pool
// nor counts colours twice. A chain that is not empty must hold at least perTrack balls, since the
// last loop indexes that many.
void Fill(GameManager& gm, float start, int perTrack = kBallsPerTrack) {
    const float D = gm._BallPool->ballDiameter;
    for (int p = 0; p < 2; ++p) {
        auto& chain = gm.ballsOnPath[p];
        if (chain.empty()) {
            for (int i = 0; i < perTrack; ++i) {
                Ball* b = gm._BallPool->GetBallFromPool();
                // Cycles through the level's four colours, so no two neighbours match.
                b->SetColor(i % 4);
                b->onPath = true;
                b->pathId = p;
                b->trans->SetParent(gm.ballsOnPathContainer[p]);
                b->shadowTrans->SetParent(gm.ballsOnPathContainer[p]);
                chain.push_back(b);
                gm.AddColorCount(b);
            }
            // The chain was filled directly, so its count is set by hand to agree with it; the
            // benchmarks read it for their counters.
            gm.ballsOnPathCount[p] = perTrack;
        }
        for (int i = 0; i < perTrack; ++i) {
            // Balls sit exactly one diameter apart, with index 0 at the back and the highest index
            // furthest along the track.
            chain[i]->distanceTravelled = start + D * static_cast<float>(i);
        }
    }
}

void BM_ChainPass(benchmark::State& state) {
    BoardHarness h(LongTwoTrackLevel());
    // The harness's own checks would otherwise add to the cost of a frame.
    h.checkInvariantsEachFrame(false);
    GameManager& gm = h.gm();
    gm.spinDrawn = false;                          // nobody looks: the headless board's pass
    gm._GameData.ballInitiated = gm._ballTargets;  // nothing more enters
    gm.initBoostCompleted = true;
    Fill(gm, 1.0f);
    int frames = 0;
    for (auto _ : state) {
        gm.MoveBalls();
        // The balls go back to the start every 4096 passes so that they do not roll on without
        // end; the clock is paused so the reset is not measured.
        if (++frames == 4096) {
            state.PauseTiming();
            frames = 0;
            // A loss recorded while rolling must not carry over into the next stretch.
            gm.gameLost = false;
            Fill(gm, 1.0f);
            state.ResumeTiming();
        }
    }
    const int balls = gm.ballsOnPathCount[0] + gm.ballsOnPathCount[1];
    state.counters["balls"] = balls;
    // The two flags together report time / (iterations * balls): a pass of 30 us over 300 balls
    // shows as 100 ns.
    state.counters["per_ball"] = benchmark::Counter(
        static_cast<double>(balls),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainPass);

// The same pass with the balls' roll turned into their visuals' rotations, as a drawn board does.
void BM_ChainPassSpinDrawn(benchmark::State& state) {
    BoardHarness h(LongTwoTrackLevel());
    h.checkInvariantsEachFrame(false);
    GameManager& gm = h.gm();
    // spinDrawn keeps its default here, the one difference in set-up from BM_ChainPass.
    gm._GameData.ballInitiated = gm._ballTargets;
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
    state.counters["per_ball"] =
        benchmark::Counter(2.0 * kBallsPerTrack, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainPassSpinDrawn);

// The scaling series: the pass over 50 ... 1,200 balls on two tracks long enough to hold them
// (about 9 units of track per S-bend, and room for 4,096 frames of rolling).
void BM_ChainPassScaling(benchmark::State& state) {
    const int perTrack = static_cast<int>(state.range(0)) / 2;
    // Half a unit of track per ball plus 60 units to roll, in integer arithmetic: 1200 balls give
    // (300 + 60) / 9 + 1 = 41 bends and 300 give 16, while 50 and 100 fall back to the minimum of
    // 12.
    const int segments = std::max(12, (perTrack / 2 + 60) / 9 + 1);
    LevelData level = LongTwoTrackLevel(segments);
    // Raised before the harness is built from the level.
    level.ballsCount = 2 * perTrack;
    BoardHarness h(level);
    h.checkInvariantsEachFrame(false);
    GameManager& gm = h.gm();
    gm.spinDrawn = false;
    gm._GameData.ballInitiated = gm._ballTargets;
    gm.initBoostCompleted = true;
    Fill(gm, 1.0f, perTrack);
    int frames = 0;
    for (auto _ : state) {
        gm.MoveBalls();
        if (++frames == 4096) {
            state.PauseTiming();
            frames = 0;
            gm.gameLost = false;
            Fill(gm, 1.0f, perTrack);
            state.ResumeTiming();
        }
    }
    state.counters["balls"] = gm.ballsOnPathCount[0] + gm.ballsOnPathCount[1];
    // Divided by this run's own ball count, so equal figures across the series mean the cost grows
    // linearly.
    state.counters["per_ball"] =
        benchmark::Counter(2.0 * perTrack, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainPassScaling)->Arg(50)->Arg(100)->Arg(300)->Arg(600)->Arg(1200);

// The whole board frame (input, spawning check, chains, routines) with the same chains.
void BM_BoardFrame(benchmark::State& state) {
    BoardHarness h(LongTwoTrackLevel());
    h.checkInvariantsEachFrame(false);
    GameManager& gm = h.gm();
    gm.spinDrawn = false;
    gm._GameData.ballInitiated = gm._ballTargets;
    gm.initBoostCompleted = true;
    Fill(gm, 1.0f);
    int frames = 0;
    for (auto _ : state) {
        // The engine drives the board here instead of a direct MoveBalls call. Set-up matches
        // BM_ChainPass, so the gap between the two is what the rest of the frame costs.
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
