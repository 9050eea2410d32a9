/*
 * Gives each test its own small app: SetUp replaces the global services with objects the fixture
 * holds or can reach, and TearDown takes them out again. StartApp rebuilds scene, player data and
 * manager on the same store and clock, so a test can check what survives a restart. Running goes
 * through StartApp and then puts a chosen tournament into the manager. Tests steer through the
 * clock, the remote map and the store, and read back the store and the recorded event names.
 */
#pragma once
// A clean process for the tournament: an in-memory store with a player record, a manual clock,
// a seeded random stream, a manager with the shipped settings; remote values and analytics are
// the test's own.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "events/tournament/TournamentManager.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix::testing {

class TournamentTest : public ::testing::Test {
protected:
    static constexpr int64_t kNow = 1'790'000'000;  // 2026-09-21

    void SetUp() override {
        engine::Engine::Reset();
        SaveManager::ResetForTests();
        StaticData::ResetForTests();
        auto owned = std::make_unique<engine::MemoryPreferenceStore>();
        // Preferences takes ownership on the next line; this plain pointer stays so that tests can
        // read the store, count its writes or make them fail.
        store = owned.get();
        engine::Preferences::Install(std::move(owned));
        StaticData::InstallGameSettings(&settings);
        engine::Clock::Install(&clock);
        engine::Random::InitState(42);
        // Both hooks capture the fixture, so TearDown must clear them before it is destroyed.
        TournamentManager::remoteConfig = [this](const std::string& key) {
            auto it = remote.find(key);
            return it == remote.end() ? std::string() : it->second;
        };
        TournamentManager::designEvent = [this](const std::string& name, float) {
            designEvents.push_back(name);
        };
        PlayerData stored;
        stored.level = 30;
        stored.coins = 500;
        stored.lives = 5;
        stored.lifeTimestamp = 1;
        // The record has to be in the store before LoadPlayerData reads it.
        store->SetString("playerdata", stored.ToJson());
        SaveManager::LoadPlayerData();
    }
    void TearDown() override {
        // The scene goes first, while the hooks, store and clock are still in place.
        engine::Engine::Reset();
        TournamentManager::remoteConfig = nullptr;
        TournamentManager::designEvent = nullptr;
        TournamentManager::openTournamentPopup = nullptr;
        SaveManager::ResetForTests();
        StaticData::ResetForTests();
        engine::Preferences::Reset();
        engine::Clock::Install(nullptr);
    }

    // The app starts (again) on the same store.
    TournamentManager& StartApp() {
        // After this the manager from an earlier start must not be used; take the returned
        // reference or the manager field, which both name the new one.
        engine::Engine::Reset();
        SaveManager::ResetForTests();
        SaveManager::LoadPlayerData();
        manager = engine::GameObject::Create("Tournament")->AddComponent<TournamentManager>();
        return *manager;
    }
    // A running tournament with these bot scores (bots at their final scores already).
    TournamentManager& Running(int32_t playerScore, const std::vector<int32_t>& bots) {
        TournamentManager& m = StartApp();
        TournanentData d;
        d.score = playerScore;
        d.endTimeLong = d.endTime = kNow + 3600;
        for (size_t i = 0; i < bots.size(); ++i) {
            d.names.push_back("Bot" + std::to_string(i));
            // Entry i of the four lists describes one bot, so every list gets one entry per pass.
            d.scores.push_back(bots[i]);
            d.finalScores.push_back(bots[i]);
            d.progressAC.push_back(0);
        }
        // Set in memory only; the store does not hold this tournament until the manager saves it.
        m.tournanentData = d;
        return m;
    }

    // Settings and clock are installed by address, so they live in the fixture and are uninstalled
    // before it goes.
    GameSettings settings;
    engine::MemoryPreferenceStore* store = nullptr;
    engine::ManualClock clock{static_cast<double>(kNow)};
    TournamentManager* manager = nullptr;
    std::map<std::string, std::string> remote;
    std::vector<std::string> designEvents;
};

}  // namespace pellix::testing
