#include "settings/DesignerData.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <thread>

#include "engine/core/Numbers.h"
#include "engine/core/Parallel.h"
#include "engine/io/Files.h"
#include "engine/io/JsonText.h"
#include "engine/resources/Assets.h"
#include "engine/resources/ResourceLocator.h"

namespace pellix {
namespace {

using Json = nlohmann::ordered_json;

// Where the records come from: the game's package (engine::Assets, names under "data/"), or a
// folder on disk (the designers' tools and tests). `place` is the package folder or the path.
struct Source {
    bool package = false;
    std::string place;

    std::optional<std::string> Read(const std::string& name) const {
        return package ? engine::Assets::Read(place + "/" + name)
                       : engine::Files::ReadText(std::filesystem::path(place) / name);
    }
    std::vector<std::string> List(const std::string& folder) const {
        return package ? engine::Assets::List(folder.empty() ? place : place + "/" + folder)
                       : engine::Files::List(std::filesystem::path(place) / folder);
    }
    Source In(const std::string& folder) const {
        return {package,
                package ? place + "/" + folder : (std::filesystem::path(place) / folder).string()};
    }
};

Source Folder(const std::filesystem::path& folder) {
    return {false, folder.string()};
}

// Reads a whole JSON file; nullopt with a problem noted when it is missing or not JSON.
std::optional<Json> ReadJsonFile(const Source& source, const std::string& name,
                                 const std::string& shown, DataLoadResult& result) {
    auto text = source.Read(name);
    if (!text) {
        result.problems.push_back(shown + ": missing or unreadable");
        return std::nullopt;
    }
    std::string why;
    Json value = engine::ParseJson<Json>(*text, &why);
    if (value.is_discarded()) {
        result.problems.push_back(shown + ": not valid JSON (" + why + ")");
        return std::nullopt;
    }
    return value;
}

void Note(DataLoadResult& result, const std::string& shown, const std::vector<std::string>& list) {
    for (const auto& p : list)
        result.problems.push_back(shown + ": " + p);
}

bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::filesystem::path DesignerData::ResourceRoot() {
    return engine::ResourceLocator::ResourceRoot();
}

std::filesystem::path DesignerData::DataDir() {
    return ResourceRoot() / "data";
}

namespace {

DataLoadResult LoadLevelsFrom(const Source& levels, int32_t butterflyTutorialLevel,
                              std::vector<LevelData>& out);

// game_settings.json into `out`, its problems noted.
void ReadSettingsFile(const Source& data, GameSettings& out, DataLoadResult& result) {
    const std::string shown = "game_settings.json";
    if (auto value = ReadJsonFile(data, shown, shown, result)) {
        std::vector<std::string> problems;
        out.ReadJson(*value, &problems);
        Note(result, shown, problems);
    }
}

DataLoadResult LoadGameSettingsFrom(const Source& data, GameSettings& out) {
    DataLoadResult result;
    ReadSettingsFile(data, out, result);
    DataLoadResult levels =
        LoadLevelsFrom(data.In("levels"), out.levelOfTutorialButterly, out.levels);
    result.problems.insert(result.problems.end(), levels.problems.begin(), levels.problems.end());
    result.ok = result.problems.empty();
    return result;
}

}  // namespace

DataLoadResult DesignerData::LoadGameSettings(GameSettings& out) {
    return LoadGameSettingsFrom({true, "data"}, out);
}

DataLoadResult DesignerData::LoadGameSettings(const std::filesystem::path& dataDir,
                                              GameSettings& out) {
    return LoadGameSettingsFrom(Folder(dataDir), out);
}

DataLoadResult DesignerData::LoadLevels(const std::filesystem::path& levelsDir,
                                        int32_t butterflyTutorialLevel,
                                        std::vector<LevelData>& out) {
    return LoadLevelsFrom(Folder(levelsDir), butterflyTutorialLevel, out);
}

// The level number is the file's number, so the table must run from 001 without a hole: a
// missing or broken file would otherwise shift every later level onto the wrong record. Every
// problem of every file is reported, the load counts as failed, and the table keeps the levels
// before the first hole or broken file so the game can still start and be played that far.
namespace {

// The level files by number; names that are no level number, and numbers named twice, noted.
std::map<int32_t, std::string> ListLevelFiles(const Source& levelsDir, DataLoadResult& result) {
    std::map<int32_t, std::string> files;  // level number -> file name
    for (const std::string& name : levelsDir.List("")) {
        std::filesystem::path file(name);
        if (file.extension() != ".json") continue;
        std::string stem = file.stem().string();
        auto number = AllDigits(stem) ? engine::ParseInt(stem) : std::nullopt;
        if (!number || *number < 1) {
            result.problems.push_back("levels/" + name +
                                      ": not named after a level number (NNN.json)");
            continue;
        }
        auto [it, added] = files.emplace(*number, name);
        if (!added)
            result.problems.push_back("levels/" + name + ": level " + std::to_string(*number) +
                                      " is also in levels/" + it->second);
    }
    if (files.empty()) result.problems.push_back("levels/: no level files");
    return files;
}

// One level file read and checked in full; nullopt when it is unreadable or has any problem
// (each noted).
std::optional<LevelData> ReadLevelFile(const Source& levelsDir, int32_t number,
                                       const std::string& name, int32_t butterflyTutorialLevel,
                                       DataLoadResult& result) {
    const std::string shown = "levels/" + name;
    auto value = ReadJsonFile(levelsDir, name, shown, result);
    if (!value) return std::nullopt;
    std::vector<std::string> problems;
    LevelData level;
    level.ReadJson(*value, &problems);
    auto rules = level.BuildProblems(number == butterflyTutorialLevel);
    problems.insert(problems.end(), rules.begin(), rules.end());
    // A level number out of range makes the file broken like any other bad member: its
    // level has no sane default to play with.
    auto ranges = level.RangeProblems();
    problems.insert(problems.end(), ranges.begin(), ranges.end());
    Note(result, shown, problems);
    if (!problems.empty()) return std::nullopt;
    return level;
}

DataLoadResult LoadLevelsFrom(const Source& levelsDir, int32_t butterflyTutorialLevel,
                              std::vector<LevelData>& out) {
    DataLoadResult result;
    const std::map<int32_t, std::string> files = ListLevelFiles(levelsDir, result);

    // The files are read and checked on a few threads (parsing them one after another took
    // longer than the headless player's whole level), then taken in order as before.
    struct Job {
        int32_t number;
        const std::string* name;
        DataLoadResult found;
        std::optional<LevelData> level;
    };
    std::vector<Job> jobs;
    jobs.reserve(files.size());
    for (const auto& [number, name] : files)
        jobs.push_back({number, &name, {}, std::nullopt});
    engine::ParallelFor(
        jobs.size(), std::min<size_t>(jobs.size() / 8, engine::Processors(8)), [&](size_t i) {
            Job& j = jobs[i];
            j.level = ReadLevelFile(levelsDir, j.number, *j.name, butterflyTutorialLevel, j.found);
        });

    std::vector<LevelData> levels;
    bool prefix = true;  // still inside the unbroken run from level 1
    int32_t expected = 1;
    for (Job& j : jobs) {
        if (j.number != expected) {
            std::string gap = j.number - 1 == expected
                                  ? "level " + std::to_string(expected) + " is missing"
                                  : "levels " + std::to_string(expected) + " to " +
                                        std::to_string(j.number - 1) + " are missing";
            result.problems.push_back("levels/: " + gap + " (later levels would shift)");
            prefix = false;
        }
        expected = j.number + 1;
        result.problems.insert(result.problems.end(), j.found.problems.begin(),
                               j.found.problems.end());
        if (!j.level) prefix = false;
        if (prefix) levels.push_back(std::move(*j.level));
    }
    out = std::move(levels);
    result.ok = result.problems.empty();
    return result;
}

}  // namespace

DataLoadResult DesignerData::LoadGameSettingsWithoutLevels(GameSettings& out) {
    const Source data{true, "data"};
    DataLoadResult result;
    ReadSettingsFile(data, out, result);
    const std::map<int32_t, std::string> files = ListLevelFiles(data.In("levels"), result);
    // Numbered 1 to N without a hole: the last number is the count.
    if (!files.empty() && files.rbegin()->first == static_cast<int32_t>(files.size())) {
        out.levels.assign(files.size(), LevelData{});
    } else if (!files.empty()) {
        result.problems.push_back("levels/: the level numbers have a hole");
    }
    result.ok = result.problems.empty();
    return result;
}

DataLoadResult DesignerData::ReadLevelRecord(int32_t number, GameSettings& out) {
    DataLoadResult result;
    if (number < 1 || number > static_cast<int32_t>(out.levels.size())) {
        result.problems.push_back("levels/: no level " + std::to_string(number));
        result.ok = false;
        return result;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%03d.json", static_cast<int>(number));
    auto level = ReadLevelFile(Source{true, "data/levels"}, number, name,
                               out.levelOfTutorialButterly, result);
    if (level) out.levels[static_cast<size_t>(number - 1)] = std::move(*level);
    result.ok = result.problems.empty();
    return result;
}

void DesignerData::ForEachPackageInput(
    const std::function<void(std::string_view name, const std::string* bytes)>& visit) {
    const Source data{true, "data"};
    auto file = [&](const Source& from, const std::string& name, const std::string& shown) {
        const std::optional<std::string> text = from.Read(name);
        visit(shown, text ? &*text : nullptr);
    };
    file(data, "game_settings.json", "data/game_settings.json");
    const Source levels = data.In("levels");
    std::vector<std::string> names = levels.List("");
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : names)
        listing.append(name).push_back('\n');
    visit("data/levels/", &listing);
    // The same names the check reads: ListLevelFiles looks at .json files only.
    for (const std::string& name : names)
        if (std::filesystem::path(name).extension() == ".json")
            file(levels, name, "data/levels/" + name);
}

DataLoadResult DesignerData::LoadStarChestSettings(const std::filesystem::path& file,
                                                   StarChestSettings& out) {
    DataLoadResult result;
    const std::string shown = file.filename().string();
    if (auto value = ReadJsonFile(Folder(file.parent_path()), shown, shown, result)) {
        std::vector<std::string> problems;
        out.ReadJson(*value, &problems);
        Note(result, shown, problems);
    }
    result.ok = result.problems.empty();
    return result;
}

}  // namespace pellix
