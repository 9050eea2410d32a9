// Many levels of the placeholder table x seeds, played by the bot with a share of random shots,
// every bonus ball kind, both pre-level boosters, the three in-level bonuses and the special
// shots forced in, and the board's invariants checked after every frame. A failure names the
// level and the seed to replay with
//   pellix --headless --level N --seed S --autoplay --json
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "app/HeadlessPlay.h"
#include "balls/BonusManager.h"
#include "board/BallKinds.h"
#include "board/Bot.h"
#include "board/GameManager.h"
#include "board/ShotsCheck.h"
#include "data/SaveManager.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix::testing_board {
namespace {

// PELLIX_SOAK_SCALE (a positive number) multiplies the number of boards; the sanitizer build
// plays a fifth of them by default.
double SoakScale() {
#ifdef PELLIX_SHOTS_SANITIZED
    double scale = 0.2;
#else
    double scale = 1.0;
#endif
    if (const char* env = std::getenv("PELLIX_SOAK_SCALE")) {
        const double v = std::atof(env);
        if (v > 0.0) scale = v;
    }
    return scale;
}

class ShotSoak : public ::testing::Test {
protected:
    void SetUp() override {
        DataLoadResult loaded = DesignerData::LoadGameSettings(DesignerData::DataDir(), settings_);
        ASSERT_FALSE(settings_.levels.empty()) << "no level table in " << DesignerData::DataDir();
        StaticData::InstallGameSettings(&settings_);
    }
    void TearDown() override { StaticData::ResetForTests(); }
    GameSettings settings_;
};

TEST_F(ShotSoak, BotAndRandomShotsKeepTheBoardConsistent) {
    const int table = static_cast<int>(settings_.levels.size());
    const int levels = std::clamp(static_cast<int>(table * SoakScale()), 4, table);
    const int seeds = 8;
    int played = 0, won = 0;
    GameData totals;
    for (int level = 1; level <= levels; ++level) {
        for (int seed = 1; seed <= seeds; ++seed) {
            std::mt19937 rng(static_cast<uint32_t>(level * 977 + seed));
            std::string problem;
            GameData last;
            HeadlessOptions o;
            o.level = level;
            o.seed = static_cast<uint64_t>(seed);
            o.maxSeconds = 150.0f;
            // Half the seeds play carelessly: more random shots and special shots.
            const bool careless = seed > seeds / 2;
            o.randomShotChance = careless ? 0.6f : 0.25f;
            o.usingBooster1 = seed != 2;
            o.usingBooster2 = seed != 3;
            o.onStart = [&](GameManager& gm, Bot&) {
                // Every bonus ball kind, often, and overlays on many spawns.
                std::vector<BonusWeight> every;
                for (BallType kind : TimedBonusDrawOrder())
                    every.push_back({kind, 1});
                gm._BonusManager->Initialize({1.0f, 2.5f}, every, 8, 8, 3);
                SaveManager::playerData->bonus1 = 2;
                SaveManager::playerData->bonus2 = 2;
                SaveManager::playerData->bonus3 = 2;
            };
            o.afterFrame = [&](GameManager& gm) {
                std::uniform_int_distribution<int> roll(0, careless ? 199 : 599);
                const int r = roll(rng);
                if (r == 0) gm._BonusManager->UseTripleFireBonus();
                if (r == 1) gm._BonusManager->UseCleanColorBonus();
                if (r == 2) gm._BonusManager->UseBombBonus();
                if (r >= 3 && r < 8 && !gm._BonusManager->usingBonus) {
                    static constexpr int kKinds[5] = {1, 2, 3, 4, 7};
                    gm.SetMainBallType(kKinds[r - 3]);
                }
                last = gm._GameData;
                problem = CheckShotInvariants(gm);
                return problem.empty();
            };
            const HeadlessResult result = PlayLevelHeadless(o);
            ASSERT_TRUE(problem.empty())
                << "level " << level << " seed " << seed << " (record " << result.record << "):\n"
                << problem;
            played += result.built ? 1 : 0;
            won += result.won ? 1 : 0;
            totals.bombTriggered += last.bombTriggered;
            totals.reverseTriggered += last.reverseTriggered;
            totals.freezeTriggered += last.freezeTriggered;
            totals.fireballTriggered += last.fireballTriggered;
            totals.rainbowTriggered += last.rainbowTriggered;
            totals.slowTriggered += last.slowTriggered;
            totals.arrowTriggered += last.arrowTriggered;
            totals.chainedBroken += last.chainedBroken;
            totals.questionRevealed += last.questionRevealed;
        }
    }
    EXPECT_GT(played, 0);
    // The forced mix really reached every effect.
    EXPECT_GT(totals.bombTriggered, 0);
    EXPECT_GT(totals.reverseTriggered, 0);
    EXPECT_GT(totals.freezeTriggered, 0);
    EXPECT_GT(totals.fireballTriggered, 0);
    EXPECT_GT(totals.rainbowTriggered, 0);
    EXPECT_GT(totals.slowTriggered, 0);
    EXPECT_GT(totals.arrowTriggered, 0);
    EXPECT_GT(totals.chainedBroken, 0);
    EXPECT_GT(totals.questionRevealed, 0);
    std::printf("soak: %d boards played, %d won\n", played, won);
}

TEST_F(ShotSoak, BotWinsMostSeedsOfTheFirstLevels) {
    int played = 0, won = 0;
    for (int level = 1; level <= 8; ++level) {
        for (int seed = 1; seed <= 4; ++seed) {
            HeadlessOptions o;
            o.level = level;
            o.seed = static_cast<uint64_t>(seed);
            o.maxSeconds = 300.0f;
            const HeadlessResult r = PlayLevelHeadless(o);
            played += r.built ? 1 : 0;
            won += r.won ? 1 : 0;
        }
    }
    EXPECT_GE(won * 4, played * 3) << won << " of " << played << " won";
}

// Boards where the bot once tapped the pause button (its target lay under it, or the platform
// it tapped did) and then waited for ever: every one ends now, and the popup never opens.
TEST_F(ShotSoak, TheBotNeverPressesAButtonAndEveryBoardEnds) {
    struct Case {
        int level;
        int seed;
    };
    const Case cases[] = {{1, 10}, {12, 1}, {73, 14}, {75, 14}, {91, 11}, {103, 14}};
    for (const Case& c : cases) {
        HeadlessOptions o;
        o.level = c.level;
        o.seed = static_cast<uint64_t>(c.seed);
        o.maxSeconds = 900.0f;
        bool paused = false;
        o.afterFrame = [&](GameManager& gm) {
            paused = paused || gm.gamePaused || gm.pausePopupOpen;
            return !paused;
        };
        const HeadlessResult r = PlayLevelHeadless(o);
        ASSERT_TRUE(r.built) << "level " << c.level;
        EXPECT_FALSE(paused) << "level " << c.level << " seed " << c.seed << ": the bot paused";
        EXPECT_TRUE(r.won || r.lost) << "level " << c.level << " seed " << c.seed
                                     << " undecided after " << r.gameSeconds << " s";
    }
}

}  // namespace
}  // namespace pellix::testing_board
