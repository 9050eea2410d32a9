#pragma once
// A clean process for the life rules: an in-memory store, settings installed, a manual UTC clock,
// a fresh engine and a small text table, restored after each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/loc/Localization.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "life/LifeMenu.h"
#include "life/LifePopup.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix::testing {

class LifeTest : public ::testing::Test {
protected:
    static constexpr int32_t kNow = 1'748'606'400;  // 2025-05-30 12:00 UTC
    static constexpr int32_t kMinute = 60;
    static constexpr int32_t kInterval = 20 * kMinute;  // the default refillLivesMinutes

    void SetUp() override {
        engine::Engine::Reset();
        SaveManager::ResetForTests();
        StaticData::ResetForTests();
        auto owned = std::make_unique<engine::MemoryPreferenceStore>();
        store = owned.get();
        engine::Preferences::Install(std::move(owned));
        StaticData::InstallGameSettings(&settings);
        engine::Clock::Install(&clock);
        ASSERT_TRUE(engine::Localization::Get().LoadCsv(
            "term,en\nfull,Full\nh,\"h \"\nm,m\noutOfLives,Out of lives\nmoreLive,More "
            "lives\nnextLifeIn,Next life in\n"));
        LifePopup::reportCurrency = [this](const std::string& currency, int amount,
                                           const std::string& where, const std::string& how) {
            reports.push_back(currency + " " + std::to_string(amount) + " " + where + " " + how);
        };
    }
    void TearDown() override {
        engine::Engine::Reset();
        LifePopup::reportCurrency = nullptr;
        SaveManager::ResetForTests();
        StaticData::ResetForTests();
        engine::Preferences::Reset();
        engine::Clock::Install(nullptr);
    }

    // A loaded record with these lives, refill start `secondsAgo` before now and everything else
    // as a player on level 12 who has played before (no first-launch or migration values).
    PlayerData& Player(int32_t lives, int32_t secondsAgo = 0) {
        SaveManager::ResetForTests();
        PlayerData stored;
        stored.level = 12;
        stored.coins = 500;
        stored.lives = lives;
        stored.lifeTimestamp = kNow - secondsAgo;
        store->SetString("playerdata", stored.ToJson());
        SaveManager::LoadPlayerData();
        store->writeCount = 0;
        return *SaveManager::playerData;
    }
    PlayerData Saved() const {
        PlayerData p;
        EXPECT_TRUE(p.ReadJsonText(store->GetString("playerdata")));
        return p;
    }
    // The process ends and a new one starts on the same store `seconds` later.
    void Restart(int32_t seconds) {
        engine::Engine::Reset();
        SaveManager::ResetForTests();
        clock.Advance(seconds);
        SaveManager::LoadPlayerData();
    }
    // Runs frames of a quarter second of frame time for `seconds` seconds.
    static void RunSeconds(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 4.0f + 0.5f); i < n; ++i)
            engine::Engine::Frame(0.25f);
    }
    static LifeMenu* MakeLifeMenu() {
        return engine::GameObject::Create("LifeMenu")->AddComponent<LifeMenu>();
    }

    GameSettings settings;
    engine::MemoryPreferenceStore* store = nullptr;
    engine::ManualClock clock{static_cast<double>(kNow)};
    std::vector<std::string> reports;
};

}  // namespace pellix::testing
