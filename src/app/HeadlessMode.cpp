#include "app/HeadlessMode.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Boot.h"
#include "app/CheckedData.h"
#include "app/HeadlessPlay.h"
#include "data/SaveManager.h"
#include "engine/core/Numbers.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Texture.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix::app {

namespace {

int PlayOneHeadless(const AppOptions& options, engine::HeadlessPlatform& platform, int level,
                    std::ostream& out, std::ostream& err) {
    HeadlessOptions play;
    play.level = level;
    play.seed = static_cast<uint64_t>(options.seed.value_or(1));
    if (options.maxSeconds && *options.maxSeconds > 0.0f) play.maxSeconds = *options.maxSeconds;
    const HeadlessResult r = PlayLevelHeadless(platform, play);
    // A run the bot could not bring to an end is a fault of the bot or the board, never a quiet
    // line among the others.
    const bool undecided = r.built && !r.won && !r.lost;
    const char* outcome = r.won ? "won" : (r.lost ? "lost" : "undecided");

    if (options.json) {
        nlohmann::ordered_json line;
        line["level"] = r.level;
        line["won"] = r.won;
        line["score"] = r.score;
        line["stars"] = r.stars;
        line["shots"] = r.shots;
        line["frames"] = r.frames;
        line["gameSeconds"] = r.gameSeconds;
        line["record"] = r.record;
        if (r.built) line["result"] = outcome;
        if (!r.built) line["error"] = "no playable level record";
        out << line.dump() << '\n';
    } else if (!r.built) {
        out << "pellix: level " << r.level << " has no playable record\n";
    } else {
        out << "pellix: level " << r.level << " (record " << r.record << ") " << outcome
            << ", score " << r.score << ", " << r.stars << " stars, " << r.shots << " shots, "
            << engine::FormatFloat(static_cast<float>(r.gameSeconds)) << " s\n";
    }
    if (undecided) {
        err << "pellix: level " << r.level << " seed " << play.seed << " is undecided after "
            << engine::FormatFloat(static_cast<float>(r.gameSeconds))
            << " s of game time (--max-seconds)\n";
    }
    return r.built && !undecided ? 0 : 1;
}

}  // namespace

int RunHeadless(const AppOptions& options) {
    engine::HeadlessPlatform platform;
    return RunHeadless(options, platform);
}

int RunHeadless(const AppOptions& options, engine::HeadlessPlatform& platform) {
    UsePackageOf(platform);
    // Nothing is drawn: pictures are sized from their headers, never decoded.
    engine::Texture::SetDecodePictures(false);
    // One level, or a run of levels (--levels A-B) played in turn with a report each.
    // Both ends were range-checked with the command line, so the count below cannot wrap.
    const int first = options.levelsFirst.value_or(options.level.value_or(1));
    const int last = options.levelsLast.value_or(first);
    // Each level's report and its warning, in that order; kept back while the table is checked.
    std::vector<std::pair<std::string, std::string>> held;
    auto playAll = [&](bool hold) {
        int rc = 0;
        for (int level = first; level <= last; ++level) {
            std::ostringstream out, err;
            if (PlayOneHeadless(options, platform, level, hold ? out : std::cout,
                                hold ? err : std::cerr) != 0)
                rc = 1;
            if (hold) held.emplace_back(out.str(), err.str());
        }
        return rc;
    };
    if (StaticData::gameSettings != nullptr) return playAll(false);

    // Reading and checking the whole level table takes longer than a short level: the bot plays
    // on the records it needs while the whole table is checked beside it, and its reports wait
    // for that check. When it finds a problem, the problems come first and the levels are
    // played again on the table it kept, as if it had been read first.
    // A table this program has checked before, byte for byte the same, is not checked again.
    static GameSettings settings;
    DataLoadResult checked;
    bool known = false;  // the data is one this program has already checked in full
    auto checkTable = [&checked, &known] {
        const std::optional<std::string> program = ProgramBuildId();
        const std::optional<std::filesystem::path> file = CheckedDataCache::DefaultFile();
        std::optional<std::string> key;
        if (program && file) {
            key = CheckedDataKey(*program);
            if (CheckedDataCache(*file).Contains(*key)) {
                known = true;
                return;
            }
        }
        checked = DesignerData::LoadGameSettings(settings);
        // Remembered only when the data read the same before and after the check: a file
        // saved while it ran must not be taken for the one that was checked.
        if (checked.ok && key && CheckedDataKey(*program) == *key)
            CheckedDataCache(*file).Remember(*key);
    };
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: the table is checked first, as it once was everywhere.
    checkTable();
#else
    std::thread check(checkTable);
#endif
    GameSettings partial;
    DataLoadResult quick = DesignerData::LoadGameSettingsWithoutLevels(partial);
    std::vector<bool> read(partial.levels.size(), false);
    for (int level = first; quick.ok && level <= last; ++level) {
        const int32_t record =
            SaveManager::RecordNumberFor(level, static_cast<int32_t>(partial.levels.size()));
        if (record < 1 || read[static_cast<size_t>(record - 1)]) continue;
        quick = DesignerData::ReadLevelRecord(record, partial);
        read[static_cast<size_t>(record - 1)] = true;
    }
    int rc = 0;
    if (quick.ok) {
        StaticData::InstallGameSettings(&partial);
        rc = playAll(true);
    }
#ifndef __EMSCRIPTEN__
    check.join();
#endif
    if (known && quick.ok) {
        // The table played on holds only the records played: it goes with this run, so a
        // later caller reads the table anew.
        StaticData::InstallGameSettings(nullptr);
        for (const auto& [out, err] : held) {
            std::cout << out << std::flush;
            std::cerr << err;
        }
        return rc;
    }
    if (known) checked = DesignerData::LoadGameSettings(settings);
    StaticData::InstallGameSettings(&settings);
    if (quick.ok && checked.ok) {
        for (const auto& [out, err] : held) {
            std::cout << out << std::flush;
            std::cerr << err;
        }
        return rc;
    }
    if (!checked.ok) {
        std::cerr << "pellix: the designer data in " << DesignerData::DataDir().string()
                  << " has problems; playing the " << settings.levels.size()
                  << " levels before the first broken one:\n";
        for (const auto& p : checked.problems)
            std::cerr << "  " << p << '\n';
    }
    return playAll(false);
}

}  // namespace pellix::app
