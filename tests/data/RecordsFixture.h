#pragma once
// A clean process state for the player record: an in-memory store, settings installed, fixed
// clocks. Restored after each test.
#include <gtest/gtest.h>

#include <memory>

#include "data/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix::testing {

class RecordsTest : public ::testing::Test {
protected:
    static constexpr int64_t kNow = 1'748'606'400;  // 2025-05-30 12:00 UTC, day 150

    void SetUp() override {
        SaveManager::ResetForTests();
        StaticData::ResetForTests();
        auto owned = std::make_unique<engine::MemoryPreferenceStore>();
        store = owned.get();
        engine::Preferences::Install(std::move(owned));
        StaticData::InstallGameSettings(&settings);
        engine::Clock::Install(&clock);
    }
    void TearDown() override {
        SaveManager::ResetForTests();
        StaticData::ResetForTests();
        engine::Preferences::Reset();
        engine::Clock::Install(nullptr);
    }

    // Stores `text` as the saved record without counting it as a write of the code under test.
    void Stored(const std::string& text) {
        store->SetString("playerdata", text);
        store->writeCount = 0;
    }
    PlayerData Saved() const {
        PlayerData p;
        EXPECT_TRUE(p.ReadJsonText(store->GetString("playerdata")));
        return p;
    }

    GameSettings settings;
    engine::MemoryPreferenceStore* store = nullptr;
    engine::ManualClock clock{static_cast<double>(kNow)};
};

}  // namespace pellix::testing
