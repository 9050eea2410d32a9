#pragma once
// Finding and reading the designer records shipped in data/. The game reads them from its
// package (engine::Assets); the path overloads read a folder on disk for tools and tests.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/LevelData.h"
#include "settings/GameSettings.h"
#include "settings/StarChestSettings.h"

namespace pellix {

struct DataLoadResult {
    bool ok = true;
    std::vector<std::string> problems;  // one line each: file name and what is wrong
};

class DesignerData {
public:
    // The folder holding data/ and assets/: $PELLIX_RESOURCES when set, else the build's
    // resource folder.
    static std::filesystem::path ResourceRoot();
    static std::filesystem::path DataDir();  // ResourceRoot() / "data"

    // game_settings.json and the level table from levels/NNN.json (numbered from 001), read from
    // the game's package (engine::Assets: data/game_settings.json, data/levels/).
    static DataLoadResult LoadGameSettings(GameSettings& out);
    // The same from a folder on disk (the designers' tools, tests with their own records).
    static DataLoadResult LoadGameSettings(const std::filesystem::path& dataDir, GameSettings& out);
    // For a run that plays a few levels only (the headless player): game_settings.json and a
    // level table of empty entries, as many as levels/ names from 001 without a hole (a failed
    // result otherwise); ReadLevelRecord then reads and checks the records played. The files
    // not read are not checked: the caller checks the whole table too (LoadGameSettings).
    static DataLoadResult LoadGameSettingsWithoutLevels(GameSettings& out);
    static DataLoadResult ReadLevelRecord(int32_t number, GameSettings& out);
    // Everything the package's full check (LoadGameSettings) reads, in a fixed order: the
    // settings file, the level folder's names, then each level file. `bytes` is null for a
    // file that cannot be read. Two packages that give the same sequence give the same result.
    static void ForEachPackageInput(
        const std::function<void(std::string_view name, const std::string* bytes)>& visit);
    static DataLoadResult LoadLevels(const std::filesystem::path& levelsDir,
                                     int32_t butterflyTutorialLevel, std::vector<LevelData>& out);
    static DataLoadResult LoadStarChestSettings(const std::filesystem::path& file,
                                                StarChestSettings& out);
};

}  // namespace pellix
