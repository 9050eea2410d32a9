// Same level, seed and frame times give the same board; a randomised soak keeps the board's
// invariants after every frame.
#include <gtest/gtest.h>

#include <random>

#include "balls/BallPool.h"
#include "board/Shooter.h"
#include "board/harness/BoardHarness.h"

namespace pellix::testing_board {
namespace {

struct Snapshot {
    std::vector<std::vector<float>> distances;
    std::vector<std::vector<int>> colours;
    std::vector<std::vector<int>> kinds;
    int spawned = 0;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const BoardHarness& h) {
    Snapshot s;
    for (const auto& chain : h.gm().ballsOnPath) {
        s.distances.emplace_back();
        s.colours.emplace_back();
        s.kinds.emplace_back();
        for (const Ball* b : chain) {
            s.distances.back().push_back(b->distanceTravelled);
            s.colours.back().push_back(b->color);
            s.kinds.back().push_back(static_cast<int>(b->type));
        }
    }
    s.spawned = h.gm()._GameData.ballInitiated;
    return s;
}

// Destroys ball i of track p the way a match does and opens the gap. Shots still turning into
// their slot and special balls are left alone.
void RemoveBall(GameManager& gm, int p, int i) {
    Ball* b = gm.ballsOnPath[p][i];
    if (b->isShot || b->type != BallType::Normal) return;
    if (gm.DestroyBall(b)) gm.CheckBallAboveDestroy(p, i);
}

// Plays `frames` frames with touches and removals drawn from `seed` (the board's own random
// numbers come from the same seed).
Snapshot Play(LevelData level, uint64_t seed, int frames, std::vector<std::string>* failures) {
    HarnessOptions o;
    o.seed = seed;
    BoardHarness h(level, o);
    std::mt19937 script(static_cast<uint32_t>(seed));
    GameManager& gm = h.gm();
    for (int f = 0; f < frames; ++f) {
        if (script() % 50 == 0) {
            const float x = static_cast<float>(script() % 1000) / 1000.0f * 1080.0f;
            const float y = static_cast<float>(script() % 1000) / 1000.0f * 2340.0f;
            h.input().Tap(h.frame() + 1, {x, y});
        }
        if (!gm.gameLost && script() % 40 == 0) {
            const int p = static_cast<int>(script() % gm.ballsOnPath.size());
            const int n = static_cast<int>(gm.ballsOnPath[p].size());
            if (n > 0) {
                const int i = static_cast<int>(script() % n);
                const int run = 1 + static_cast<int>(script() % 3);
                for (int k = 0; k < run && i < static_cast<int>(gm.ballsOnPath[p].size()); ++k) {
                    RemoveBall(gm, p, i);
                }
            }
        }
        h.Step();
    }
    if (failures != nullptr) *failures = h.failures();
    return Take(h);
}

TEST(Determinism, SameSeedAndFramesGiveTheSameChainsAfter3000Frames) {
    for (uint64_t seed : {7u, 99u}) {
        const Snapshot a = Play(TwoTrackLevel(200), seed, 3000, nullptr);
        const Snapshot b = Play(TwoTrackLevel(200), seed, 3000, nullptr);
        ASSERT_FALSE(a.distances[0].empty());
        EXPECT_TRUE(a == b) << "seed " << seed;
    }
    // And the seed matters.
    EXPECT_FALSE(Play(TwoTrackLevel(200), 7, 600, nullptr) ==
                 Play(TwoTrackLevel(200), 8, 600, nullptr));
}

TEST(Soak, InvariantsHoldEveryFrameUnderTouchesAndGaps) {
    const LevelData levels[] = {StraightLevel(30.0f, 120), TwoTrackLevel(150)};
    for (const LevelData& level : levels) {
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            std::vector<std::string> failures;
            Play(level, seed, 3000, &failures);
            EXPECT_TRUE(failures.empty()) << failures[0];
        }
    }
}

}  // namespace
}  // namespace pellix::testing_board
