// A chest grants exactly once even when the process is killed at any moment: a child keeps
// opening star chests on the real store and is killed with SIGKILL at random moments; after
// each kill the stored coins match the stars spent, chest for chest, and the list of unshown
// rewards never holds a chest the record has not paid for.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "chest/ChestOpener.h"
#include "data/SaveManager.h"
#include "engine/io/SqlitePreferenceStore.h"
#include "engine/io/TempFolder.h"
#include "rewards/RewardGrant.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix::testing {
namespace {

constexpr int32_t kChest = 24, kCoins = 7, kStart = kChest * 100000;

PlayerData Stored(const std::filesystem::path& file) {
    auto opened = engine::SqlitePreferenceStore::Open(file);
    PlayerData pd;
    if (!opened.store) {
        ADD_FAILURE() << opened.error;
        return pd;
    }
    pd.starChests = kStart;
    pd.coins = 0;
    const std::string text = opened.store->GetString(SaveManager::kPlayerDataKey);
    if (!text.empty()) EXPECT_TRUE(pd.ReadJsonText(text)) << text.substr(0, 80);
    return pd;
}

TEST(GrantCrash, ChestPaysOnceWhenKilledAtAnyMoment) {
    std::mt19937 random(20261225u);
    test::TempFolder folder;
    const auto file = folder / engine::SqlitePreferenceStore::kFileName;
    int opened = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child: opens the store, loads the record and opens chests until killed.
            auto store = engine::SqlitePreferenceStore::Open(file);
            if (!store.store) _exit(3);
            engine::Preferences::Install(std::move(store.store));
            static GameSettings settings;
            settings.starsInStarChest = kChest;
            StaticData::InstallGameSettings(&settings);
            StarChestSettings table;
            StarChestSegment seg;
            seg.minLevel = 1;
            seg.coins = kCoins;
            seg.bonusCount = 1;
            seg.bonus1Proba = 1;
            table.segments = {seg};
            PlayerData pd;
            pd.level = 30;
            pd.lifeTimestamp = 1;
            pd.starChests = kStart;
            pd.coins = 0;
            const std::string text =
                engine::Preferences::Get().GetString(SaveManager::kPlayerDataKey);
            if (!text.empty() && !pd.ReadJsonText(text)) _exit(4);
            SaveManager::playerData = pd;
            for (;;) {
                if (!ChestOpener::OpenStarChest(table).opened) _exit(5);
                // Now and then the popup's claim, so the unshown list is written both ways.
                if (SaveManager::playerData->starChests % (kChest * 3) == 0)
                    RewardGrant::MarkClaimed();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<int>(round < 2 ? 500 : 5000, 120000)(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped on its own with status " << WEXITSTATUS(status);

        const PlayerData pd = Stored(file);
        ASSERT_EQ((kStart - pd.starChests) % kChest, 0) << "stars spent in part";
        const int chests = (kStart - pd.starChests) / kChest;
        EXPECT_EQ(pd.coins, chests * kCoins) << "coins and stars out of step";
        EXPECT_EQ(pd.bonus1, chests) << "bonuses and stars out of step";
        // Nothing stored yet (killed before the first chest): nothing has been seen either.
        if (chests > 0) EXPECT_EQ(pd.lastSeenStarChests, pd.starChests);
        EXPECT_GE(chests, opened) << "a committed chest went missing";
        opened = chests;
    }
    EXPECT_GT(opened, 0) << "no chest was opened in any round";
}

}  // namespace
}  // namespace pellix::testing
