// The first levels as a hesitant newcomer meets them: a player who only watches the hand prompt
// for a minute has not lost yet, and can still win once they start to play.
#include <gtest/gtest.h>

#include "app/HeadlessPlay.h"
#include "board/Bot.h"
#include "board/GameManager.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix {
namespace {

constexpr float kWatchSeconds = 60.0f;

struct Idle {
    bool lostWhileWatching = false;
    HeadlessResult result;
};

// The bot does nothing for the first minute of game time, then plays.
Idle WatchThenPlay(int level, uint64_t seed) {
    Idle out;
    HeadlessOptions o;
    o.level = level;
    o.seed = seed;
    o.maxSeconds = 400.0f;
    float seconds = 0.0f;
    Bot* player = nullptr;
    o.onStart = [&](GameManager&, Bot& bot) {
        player = &bot;
        bot.SetEnabled(false);
    };
    o.afterFrame = [&](GameManager& gm) {
        seconds += o.dt;
        if (seconds < kWatchSeconds) {
            out.lostWhileWatching = out.lostWhileWatching || gm.gameLost;
        } else if (player != nullptr && !player->enabled()) {
            player->SetEnabled(true);
        }
        return true;
    };
    out.result = PlayLevelHeadless(o);
    return out;
}

TEST(HesitantNewcomer, WatchingTheHandPromptForAMinuteDoesNotLoseTheFirstLevels) {
    GameSettings settings;
    ASSERT_TRUE(DesignerData::LoadGameSettings(DesignerData::DataDir(), settings).ok);
    StaticData::InstallGameSettings(&settings);
    for (int level : {1, 2, 3}) {
        for (uint64_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(::testing::Message() << "level " << level << ", seed " << seed);
            const Idle run = WatchThenPlay(level, seed);
            ASSERT_TRUE(run.result.built);
            EXPECT_GT(run.result.gameSeconds, kWatchSeconds);
            EXPECT_FALSE(run.lostWhileWatching);
            EXPECT_TRUE(run.result.won) << "a player who starts after a minute can still win";
        }
    }
    StaticData::ResetForTests();
}

}  // namespace
}  // namespace pellix
