// Cost of one save of the player record (serialise, store, read back and parse), with the
// in-memory store and with the SQLite store on a temporary folder, and of loading the level table.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "data/SaveManager.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/io/SqlitePreferenceStore.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace {

using namespace pellix;
namespace fs = std::filesystem;

// A record some weeks into the game: purchases, offers and a few local events.
void InstallPlayedRecord(GameSettings& settings) {
    SaveManager::ResetForTests();
    StaticData::gameSettings = &settings;
    SaveManager::LoadPlayerData();
    PlayerData& p = *SaveManager::playerData;
    p.level = 87;
    p.coins = 4210;
    p.lifeTimestamp = 1'760'000'000;
    p.purchases = {"coins_small", "coins_big", "no_ads"};
    p.tmpImpOfferEnds = {1'760'100'000, 1'760'200'000};
    p.tmpImpOfferIds = {"starter", "weekend"};
    for (int i = 0; i < 6; ++i) {
        p.leTypes.push_back("Event" + std::to_string(i));
        p.leDates.push_back(100 + i * 7);
        p.leCollected.push_back(i * 13);
        p.leClaimed.push_back(i % 2 == 0);
        p.leShown.push_back(true);
    }
}

void RoundTrip(benchmark::State& state) {
    auto& store = engine::Preferences::Get();
    for (auto _ : state) {
        SaveManager::playerData->coins += 1;
        if (!SaveManager::SavePlayerData()) {
            state.SkipWithError("save failed");
            break;
        }
        PlayerData back;
        bool ok = back.ReadJsonText(store.GetString(SaveManager::kPlayerDataKey));
        benchmark::DoNotOptimize(ok);
    }
}

void BM_SaveRoundTripMemory(benchmark::State& state) {
    GameSettings settings;
    engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
    InstallPlayedRecord(settings);
    RoundTrip(state);
    state.counters["bytes"] = static_cast<double>(SaveManager::playerData->ToJson().size());
    engine::Preferences::Reset();
    SaveManager::ResetForTests();
}
BENCHMARK(BM_SaveRoundTripMemory);

void BM_SaveRoundTripSqlite(benchmark::State& state) {
    fs::path dir =
        fs::temp_directory_path() / ("pellix-save-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    auto opened =
        engine::SqlitePreferenceStore::Open(dir / engine::SqlitePreferenceStore::kFileName);
    if (!opened.store) {
        state.SkipWithError(opened.error.c_str());
        return;
    }
    engine::Preferences::Install(std::move(opened.store));
    GameSettings settings;
    InstallPlayedRecord(settings);
    RoundTrip(state);
    engine::Preferences::Reset();
    SaveManager::ResetForTests();
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_SaveRoundTripSqlite)->Unit(benchmark::kMicrosecond);

void BM_SerialiseOnly(benchmark::State& state) {
    GameSettings settings;
    engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
    InstallPlayedRecord(settings);
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveManager::playerData->ToJson());
    engine::Preferences::Reset();
    SaveManager::ResetForTests();
}
BENCHMARK(BM_SerialiseOnly);

void BM_LoadShippedSettingsAndLevels(benchmark::State& state) {
    for (auto _ : state) {
        GameSettings settings;
        auto result = DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
        benchmark::DoNotOptimize(result);
        state.counters["levels"] = static_cast<double>(settings.levels.size());
    }
}
BENCHMARK(BM_LoadShippedSettingsAndLevels)->Unit(benchmark::kMillisecond);

}  // namespace
