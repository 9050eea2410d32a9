// Cost of one save of the player record (serialise, store, read back and parse), with the
// in-memory store and with the SQLite store on a temporary folder, and of loading the level table.
// The save alone is paired with its yardstick: the same text upserted through bare SQLite calls
// on a database set up like the game's (`make bench` prints the ratio).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include <sqlite3.h>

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
    StaticData::InstallGameSettings(&settings);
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

// A fresh folder under the temporary one, removed again at the end of the benchmark.
struct TempFolder {
    fs::path dir =
        fs::temp_directory_path() / ("pellix-save-bench-" + std::to_string(std::random_device{}()));
    TempFolder() { fs::create_directories(dir); }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// What the game does on a save: serialise the record and store it through the preference store.
void BM_SavePlayerDataSqlite(benchmark::State& state) {
    TempFolder folder;
    auto opened =
        engine::SqlitePreferenceStore::Open(folder.dir / engine::SqlitePreferenceStore::kFileName);
    if (!opened.store) {
        state.SkipWithError(opened.error.c_str());
        return;
    }
    engine::Preferences::Install(std::move(opened.store));
    GameSettings settings;
    InstallPlayedRecord(settings);
    for (auto _ : state) {
        SaveManager::playerData->coins += 1;
        if (!SaveManager::SavePlayerData()) {
            state.SkipWithError("save failed");
            break;
        }
    }
    engine::Preferences::Reset();
    SaveManager::ResetForTests();
}
BENCHMARK(BM_SavePlayerDataSqlite)->Unit(benchmark::kMicrosecond);

// The yardstick: the record's text, serialised once, upserted with a prepared statement into the
// same table on a database with the game's pragmas (write-ahead log, full sync on commit).
void BM_RawSqliteUpsert(benchmark::State& state) {
    TempFolder folder;
    GameSettings settings;
    engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
    InstallPlayedRecord(settings);
    std::string text = SaveManager::playerData->ToJson();
    engine::Preferences::Reset();
    SaveManager::ResetForTests();

    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    const std::string file = (folder.dir / "raw.sqlite").string();
    bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(db,
                            "CREATE TABLE IF NOT EXISTS prefs ("
                            "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v3(db,
                                  "INSERT OR REPLACE INTO prefs (key, kind, value) "
                                  "VALUES (?1, ?2, ?3)",
                                  -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) == SQLITE_OK;
    if (!ok) {
        state.SkipWithError(sqlite3_errmsg(db));
    } else {
        const std::string key = SaveManager::kPlayerDataKey;
        for (auto _ : state) {
            text[text.size() / 2] ^= 1;  // a different value each time, as the record's is
            sqlite3_bind_text64(upsert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            sqlite3_bind_int(upsert, 2, 0);
            sqlite3_bind_text64(upsert, 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
            const int rc = sqlite3_step(upsert);
            sqlite3_reset(upsert);
            if (rc != SQLITE_DONE) {
                state.SkipWithError(sqlite3_errmsg(db));
                break;
            }
        }
    }
    sqlite3_finalize(upsert);
    sqlite3_close_v2(db);
}
BENCHMARK(BM_RawSqliteUpsert)->Unit(benchmark::kMicrosecond);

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
