#pragma once
// A clean process for the local events: an in-memory store, a loaded player record, a manual
// clock on a chosen local date, a manager with the test's own event list, analytics recorded;
// everything restored after each test. The board's side of a level is mimicked in the order the
// board's outcome runs it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/GameData.h"
#include "data/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "liveops/LocalLiveOpsManager.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix::testing {

// UTC seconds of a wall-clock reading in a zone without offset.
inline int64_t At(int year, int month, int day, int hour = 12, int minute = 0) {
    engine::LocalDateTime d;
    d.year = year, d.month = month, d.day = day, d.hour = hour, d.minute = minute;
    return engine::Clock::UnixFromCalendar(d);
}

// An event of `type` counted from `dayOfWeek` for `length` days.
inline LocalEvent Event(LocalEventType type, int target, int dayOfWeek = 0, int length = 1) {
    LocalEvent e;
    e.name = "ev_" + std::string(LocalEventTypeName(type));
    e.type = type;
    e.targetAmount = target;
    e.dayOfWeek = dayOfWeek;
    e.eventLengthInDays = length;
    e.coins = 10;
    return e;
}

class LiveOpsTest : public ::testing::Test {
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
        LocalLiveOpsManager::designEvent = [this](const std::string& name, float) {
            designEvents.push_back(name);
        };
        LocalLiveOpsManager::reportCurrency = [this](const std::string& currency, int amount,
                                                     const std::string& where,
                                                     const std::string& how) {
            currencies.push_back(currency + " " + std::to_string(amount) + " " + where + " " + how);
        };
        PlayerData stored;
        stored.level = 40;
        stored.coins = 500;
        stored.lives = 5;
        stored.lifeTimestamp = 1;
        store->SetString("playerdata", stored.ToJson());
        SaveManager::LoadPlayerData();
    }
    void TearDown() override {
        engine::Engine::Reset();
        LocalLiveOpsManager::designEvent = nullptr;
        LocalLiveOpsManager::reportCurrency = nullptr;
        SaveManager::ResetForTests();
        StaticData::ResetForTests();
        engine::Preferences::Reset();
        engine::Clock::Install(nullptr);
    }

    // The app starts (again): the record is read from the store and a new manager made.
    LocalLiveOpsManager& StartApp(std::vector<LocalEvent> events) {
        engine::Engine::Reset();
        SaveManager::ResetForTests();
        SaveManager::LoadPlayerData();
        manager = engine::GameObject::Create("LiveOps")->AddComponent<LocalLiveOpsManager>();
        manager->liveOpsSettings.localEvents = std::move(events);
        return *manager;
    }
    PlayerData& Player() { return *SaveManager::playerData; }
    PlayerData Saved() const {
        PlayerData p;
        EXPECT_TRUE(p.ReadJsonText(store->GetString("playerdata")));
        return p;
    }
    int32_t SavedProgress(LocalEventType type) const {
        PlayerData p = Saved();
        for (size_t i = 0; i < p.leTypes.size(); ++i)
            if (p.leTypes[i] == LocalEventTypeName(type)) return p.leCollected[i];
        return -1;
    }
    int32_t Progress(LocalEventType type) const {
        auto& events = manager->CurrentEvents();
        auto it = events.find(type);
        return it == events.end() ? -1 : it->second.collected;
    }

    // The board: a level starts (attempt counted, level in progress) ...
    void StartLevel() {
        Player().tries += 1;
        Player().leftDuringLastLevel = true;
        SaveManager::SavePlayerData();
    }
    // ... and is won: the events hear it before the level is advanced and the record saved.
    void WinLevel(int stars, const GameData& data = {}) {
        manager->UpdateEventsWin(data, stars, Player().tries == 1);
        Player().leftDuringLastLevel = false;
        Player().level += 1;
        Player().tries = 0;
        Player().starChests += stars;
        SaveManager::SavePlayerData();
    }
    // ... or lost: the lose popup tells the events, then takes the life.
    void LoseLevel() {
        manager->UpdateEventsLose();
        SaveManager::LoseLife();
    }

    GameSettings settings;
    engine::MemoryPreferenceStore* store = nullptr;
    engine::ManualClock clock{static_cast<double>(At(2026, 1, 14))};
    LocalLiveOpsManager* manager = nullptr;
    std::vector<std::string> designEvents;
    std::vector<std::string> currencies;
};

}  // namespace pellix::testing
