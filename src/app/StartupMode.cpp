/*
 * Brings up the state a run needs and offers two console commands. StartGame sets up the package
 * reader, preferences, level table, texts and player data in that order, reporting a failed step
 * to the console and carrying on with a fallback. The startup report runs all of it and prints the
 * result, while the preference dump resolves the data folder only and stops when there is none.
 */
#include "app/StartupMode.h"

#include <iostream>

#include "app/Boot.h"
#include "data/SaveManager.h"
#include "engine/io/DataFolder.h"
#include "engine/io/DumpPreferences.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/io/SqlitePreferenceStore.h"
#include "engine/loc/Localization.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix::app {
namespace {

// Static because StaticData is handed a pointer to it, which must stay valid after StartGame
// returns.
GameSettings& ProcessSettings() {
    static GameSettings settings;
    return settings;
}

const char* ModeName(int32_t gameModeId) {
    switch (gameModeId) {
        case 0:
            return "classic";
        case 1:
            return "butterfly";
        case 2:
            return "timer";
        default:
            return "unknown mode";
    }
}

}  // namespace

std::filesystem::path StartGame(const AppOptions& options, engine::Platform& platform,
                                std::ostream& console) {
    UsePackageOf(platform);
    auto folder = platform.ResolveDataFolder(options.dataDir);
    if (folder.ok()) {
        engine::Preferences::Install(
            engine::SqlitePreferenceStore::OpenOrFallBack(folder.path, console));
    } else {
        console << "pellix: no data folder (" << folder.error
                << "); this session keeps preferences in memory only\n";
        // Installed so that later code still finds a preference store; what it holds ends with the
        // process.
        engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
    }

    // A table installed earlier in the process is kept, so a second StartGame neither reads the
    // files again nor replaces the one in use.
    if (!StaticData::gameSettings) {
        GameSettings& settings = ProcessSettings();
        DataLoadResult loaded = DesignerData::LoadGameSettings(settings);
        if (!loaded.ok) {
            console << "pellix: the designer data in " << DesignerData::DataDir().string()
                    << " has problems; playing the " << settings.levels.size()
                    << " levels before the first broken one:\n";
            for (const auto& p : loaded.problems)
                console << "  " << p << '\n';
        }
        // Installed even when the load reported problems: the levels before the first broken one
        // are still playable.
        StaticData::InstallGameSettings(&settings);
    }
    std::string locError;
    if (!engine::Localization::Get().LoadDefault(&locError))
        console << "pellix: no text table (" << locError << "); showing term names\n";
    SaveManager::LoadPlayerData();
    // An empty path tells the caller that this session has no data folder.
    return folder.ok() ? folder.path : std::filesystem::path();
}

int RunStartupReport(const AppOptions& options) {
    engine::HeadlessPlatform platform;
    std::filesystem::path folder = StartGame(options, platform, std::cerr);
    // StartGame has filled both pointers by now; reading them before that call would dereference
    // null.
    const GameSettings& settings = *StaticData::gameSettings;
    const PlayerData& player = *SaveManager::playerData;
    std::cout << "pellix: data folder " << (folder.empty() ? "(none)" : folder.string()) << '\n'
              << "pellix: designer data " << DesignerData::DataDir().string() << '\n'
              << "pellix: " << settings.levels.size() << " levels\n"
              << "pellix: player level " << player.level << ", coins " << player.coins << ", lives "
              << player.lives << '\n';
    const int32_t size = static_cast<int32_t>(settings.levels.size());
    // The record played can have another number than the player's level, so the report prints
    // both.
    if (const LevelData* record = SaveManager::LevelRecordFor(player.level)) {
        std::cout << "pellix: level " << player.level << " plays record "
                  << SaveManager::RecordNumberFor(player.level, size) << " ("
                  << ModeName(record->gameModeId) << ", " << record->ballsCount << " balls, "
                  << record->colorCount << " colours)\n";
    } else {
        std::cout << "pellix: no level record to play\n";
    }
    return 0;
}

int RunDumpPrefs(const AppOptions& options) {
    engine::HeadlessPlatform platform;
    auto folder = platform.ResolveDataFolder(options.dataDir);
    // Unlike StartGame there is no fallback to memory, since an empty store would leave nothing to
    // dump.
    if (!folder.ok()) {
        std::cerr << "pellix: no data folder: " << folder.error << '\n';
        return 1;
    }
    return engine::DumpPreferencesCommand(folder.path, std::cout, std::cerr);
}

}  // namespace pellix::app
