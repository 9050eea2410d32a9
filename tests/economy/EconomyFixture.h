#pragma once
// A clean process for the economy: an in-memory store, the settings installed, a manual clock,
// a fresh engine and a seeded generator, restored after each test.
#include <gtest/gtest.h>

#include <memory>

#include "data/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/loc/Localization.h"
#include "engine/scene/Engine.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix::testing {

class EconomyTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        SaveManager::ResetForTests();
        StaticData::ResetForTests();
        auto owned = std::make_unique<engine::MemoryPreferenceStore>();
        store = owned.get();
        engine::Preferences::Install(std::move(owned));
        StaticData::InstallGameSettings(&settings);
        engine::Clock::Install(&clock);
        engine::Random::InitState(1234);
        ASSERT_TRUE(engine::Localization::Get().LoadCsv("term,en\nh,h\nm,m\n"));
    }
    void TearDown() override {
        engine::Engine::Reset();
        SaveManager::ResetForTests();
        StaticData::ResetForTests();
        engine::Preferences::Reset();
        engine::Clock::Install(nullptr);
    }
    PlayerData& Player(int32_t level, int32_t stars = 0) {
        PlayerData p;
        p.level = level;
        p.coins = 100;
        p.starChests = stars;
        p.lifeTimestamp = 1;
        SaveManager::playerData = p;
        return *SaveManager::playerData;
    }
    // Runs frames of `dt` seconds until `done` or `limit` frames.
    template <typename F>
    int RunUntil(F done, float dt = 1.0f / 60, int limit = 20000) {
        int n = 0;
        while (!done() && n < limit) {
            engine::Engine::Frame(dt);
            ++n;
        }
        return n;
    }

    engine::MemoryPreferenceStore* store = nullptr;
    GameSettings settings;
    engine::ManualClock clock{1'748'606'400.0};
};

}  // namespace pellix::testing
