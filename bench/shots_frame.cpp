// The board's frame with shots in the air, and whole levels played headless by the bot.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/HeadlessPlay.h"
#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "balls/RollBatch.h"
#include "board/GameManager.h"
#include "board/harness/BoardHarness.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace {

using pellix::Ball;
using pellix::GameManager;
using pellix::LevelData;
using pellix::engine::Vector3;

// A serpentine track of five rows, about 100 units long, at depth z0.
std::vector<pellix::LevelPoint> Serpentine(float z0) {
    std::vector<pellix::LevelPoint> pts;
    float z = z0;
    pts.push_back({-8.0f, z});
    for (int row = 0; row < 5; ++row) {
        const bool right = row % 2 == 0;
        const float a = right ? -8.0f : 8.0f;
        const float b = right ? 8.0f : -8.0f;
        pts.push_back({a + (b - a) / 3.0f, z});
        pts.push_back({a + 2.0f * (b - a) / 3.0f, z});
        pts.push_back({b, z});
        if (row == 4) break;
        const float out = right ? b + 3.0f : b - 3.0f;
        pts.push_back({out, z});
        pts.push_back({out, z + 2.0f});
        pts.push_back({b, z + 2.0f});
        z += 2.0f;
    }
    return pts;
}

LevelData TwoLongTracks() {
    LevelData level = pellix::testing_board::StraightLevel();
    level.pathCount = 2;
    level.path1 = Serpentine(2.0f);
    level.path2 = Serpentine(14.0f);
    level.crosses1.clear();
    level.crosses2.clear();
    level.shooter1 = {0.0f, -3.0f};
    level.shooterCount = 1;
    level.ballsCount = 400;
    level.fastSpeedPercent = 0.9f;
    level.normalSpeedPercent = 0.95f;
    return level;
}

// The board every frame benchmark starts from: both long tracks with 150 balls or more each.
std::unique_ptr<pellix::testing_board::BoardHarness> TwoFullChains() {
    pellix::testing_board::HarnessOptions o;
    o.seed = 5;
    auto h = std::make_unique<pellix::testing_board::BoardHarness>(TwoLongTracks(), o);
    h->checkInvariantsEachFrame(false);
    GameManager& gm = h->gm();
    h->StepUntil([&] { return gm.ballsOnPathCount[0] >= 150 && gm.ballsOnPathCount[1] >= 150; },
                 5000);
    return h;
}

void BM_FrameTwoTracks150BallsThreeShots(benchmark::State& state) {
    auto board = TwoFullChains();
    pellix::testing_board::BoardHarness& h = *board;
    GameManager& gm = h.gm();
    // Everything stands: the frame still walks every ball, and nothing reaches an exit.
    for (auto s : {GameManager::Speed::Start, GameManager::Speed::Normal, GameManager::Speed::Fast,
                   GameManager::Speed::Slow}) {
        gm.SpeedValue(s) = 0.0f;
    }
    h.Step(5);
    // Three shots flying beside the board, tested against every ball each frame.
    Ball* shots[3];
    const Vector3 starts[3] = {{-20.0f, 0, 0}, {-20.0f, 0, 10}, {-20.0f, 0, 20}};
    for (int k = 0; k < 3; ++k) {
        shots[k] = h.pool().GetBallFromPool();
        shots[k]->trans->SetPosition(starts[k]);
        gm.Shoot(shots[k], Vector3(0, 0, 1));
        // flying along -x of the board, never near a track
        shots[k]->shotDirection = Vector3(0, 0, 1);
    }
    for (auto _ : state) {
        pellix::engine::Engine::Frame(1.0f / 60.0f);
        for (Ball* s : shots) {
            // keep them in the air: back to the start before they expire
            if (s->timeShot > 2.0f) {
                s->timeShot = 0.0f;
                s->position = Vector3(s->position.x, 0, s->position.z - 40.0f);
                s->posLastFrame = s->position;
            }
        }
    }
    state.counters["balls"] = static_cast<double>(gm.ballsOnPathCount[0] + gm.ballsOnPathCount[1]);
    state.counters["shots"] = static_cast<double>(gm.ballsBeingShotCount);
}
BENCHMARK(BM_FrameTwoTracks150BallsThreeShots)->Unit(benchmark::kMicrosecond);

// The same board with its chains rolling, as in play: every ball is placed anew each frame.
// Every 240 frames (untimed) the chains are pushed back to where they stood, so they never reach
// the exit. Arg 1 draws the balls' roll into their visuals, as a board on screen does.
void BM_FrameTwoTracks150BallsThreeShotsMoving(benchmark::State& state) {
    auto board = TwoFullChains();
    pellix::testing_board::BoardHarness& h = *board;
    GameManager& gm = h.gm();
    gm._GameData.ballInitiated = gm._ballTargets;  // nothing more enters
    gm.spinDrawn = state.range(0) != 0;
    h.Step(5);
    Ball* shots[3];
    const Vector3 starts[3] = {{-20.0f, 0, 0}, {-20.0f, 0, 10}, {-20.0f, 0, 20}};
    for (int k = 0; k < 3; ++k) {
        shots[k] = h.pool().GetBallFromPool();
        shots[k]->trans->SetPosition(starts[k]);
        gm.Shoot(shots[k], Vector3(0, 0, 1));
        shots[k]->shotDirection = Vector3(0, 0, 1);
    }
    std::vector<float> rear(2);
    for (int p = 0; p < 2; ++p)
        rear[p] = gm.ballsOnPath[p].front()->distanceTravelled;
    int frames = 0;
    for (auto _ : state) {
        pellix::engine::Engine::Frame(1.0f / 60.0f);
        for (Ball* s : shots) {
            if (s->timeShot > 2.0f) {
                s->timeShot = 0.0f;
                s->position = Vector3(s->position.x, 0, s->position.z - 40.0f);
                s->posLastFrame = s->position;
            }
        }
        if (++frames == 240) {
            state.PauseTiming();
            frames = 0;
            for (int p = 0; p < 2; ++p) {
                auto& chain = gm.ballsOnPath[p];
                if (chain.empty()) continue;
                const float back = chain.front()->distanceTravelled - rear[p];
                for (Ball* b : chain)
                    b->distanceTravelled -= back;
            }
            gm.gameLost = false;
            state.ResumeTiming();
        }
    }
    state.counters["balls"] = static_cast<double>(gm.ballsOnPathCount[0] + gm.ballsOnPathCount[1]);
    state.counters["shots"] = static_cast<double>(gm.ballsBeingShotCount);
}
BENCHMARK(BM_FrameTwoTracks150BallsThreeShotsMoving)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The roll alone: every ball of the moving board's two chains (300) rolled by one frame's move,
// each where it moves (arg 0) or gathered and done side by side in groups (arg 1).
void BM_RollOf300Balls(benchmark::State& state) {
    auto board = TwoFullChains();
    pellix::testing_board::BoardHarness& h = *board;
    GameManager& gm = h.gm();
    std::vector<Ball*> balls;
    for (const auto& chain : gm.ballsOnPath)
        for (Ball* b : chain)
            if (b->isVisible) balls.push_back(b);
    gm.spinDrawn = true;
    gm.rolls.enabled = state.range(0) != 0;
    for (auto _ : state) {
        pellix::RollBatchScope step(gm.rolls, true);
        for (Ball* b : balls) {
            b->posLastFrame = b->position - Vector3(0.011f, 0.0f, 0.007f);
            b->Rotate();
        }
    }
    gm.rolls.enabled = true;
    state.counters["balls"] = static_cast<double>(balls.size());
}
BENCHMARK(BM_RollOf300Balls)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

pellix::GameSettings& Table() {
    static pellix::GameSettings settings;
    static bool loaded = false;
    if (!loaded) {
        pellix::DesignerData::LoadGameSettings(pellix::DesignerData::DataDir(), settings);
        loaded = true;
    }
    return settings;
}

// A whole level played by the bot, reported as game time per wall time.
void BM_WholeLevelHeadless(benchmark::State& state) {
    pellix::StaticData::InstallGameSettings(&Table());
    double game = 0.0, wall = 0.0;
    int won = 0, played = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        pellix::HeadlessOptions o;
        o.level = static_cast<int>(state.range(0));
        o.seed = seed++;
        o.maxSeconds = 600.0f;
        const auto t0 = std::chrono::steady_clock::now();
        const pellix::HeadlessResult r = pellix::PlayLevelHeadless(o);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        game += r.gameSeconds;
        won += r.won ? 1 : 0;
        played += 1;
    }
    state.counters["game_per_wall"] = wall > 0.0 ? game / wall : 0.0;
    state.counters["game_s"] = played > 0 ? game / played : 0.0;
    state.counters["won"] = played > 0 ? static_cast<double>(won) / played : 0.0;
    pellix::StaticData::InstallGameSettings(nullptr);
}
BENCHMARK(BM_WholeLevelHeadless)->Arg(5)->Arg(20)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);

}  // namespace
