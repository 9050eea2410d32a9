// levelgen: writes the level table data/levels/NNN.json from a seed.
//
//   levelgen [--out data/levels] [--count 150] [--seed N] [--settings data/game_settings.json]
//            [--tuning data/balancing/tuning.csv] [--preview DIR] [--verbose]
//
// The same seed and tuning file always give the same files. --verbose prints every crossing found
// and every shape that was drawn again because it failed a check; --preview writes an SVG picture
// of each level as a phone frames it.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <string>

#include "editor/CrossingSearch.h"
#include "engine/io/Files.h"
#include "levelgen/Checks.h"
#include "levelgen/Generator.h"
#include "levelgen/LevelFile.h"
#include "levelgen/Preview.h"
#include "levelgen/Tuning.h"
#include "settings/GameSettings.h"

namespace fs = std::filesystem;
using namespace pellix;
using namespace pellix::levelgen;

namespace {

constexpr uint64_t kDefaultSeed = 1223;

int Usage() {
    std::cerr << "usage: levelgen [--out DIR] [--count N] [--seed N] [--settings FILE] "
                 "[--tuning FILE] [--preview DIR] [--verbose]\n";
    return 2;
}

// The whole string must be the number: "12x", an empty string and a leading space or plus sign all
// fail, as does a value too large for T. A minus sign fails too when T is unsigned, as it is for
// the seed.
template <typename T>
bool ParseNumber(const std::string& s, T& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

const char* ShooterName(const LevelData& l) {
    if (l.shooterIsSlider) return "slider";
    return l.shooterCount == 2 ? "two-platforms" : "centre";
}

}  // namespace

// Every input is read before levels are generated, and stale files are removed before new ones are
// written. Returns 2 for bad options or an unreadable file named with --tuning, 1 when a level
// file cannot be written, and 0 otherwise.
int main(int argc, char** argv) {
    fs::path out = "data/levels";
    fs::path settingsFile;
    fs::path previewDir;
    fs::path tuningFile;
    int count = 150;
    uint64_t seed = kDefaultSeed;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but comes last matches no branch below and ends in the
        // usage text.
        const bool hasValue = i + 1 < argc;
        if (a == "--out" && hasValue)
            out = argv[++i];
        else if (a == "--count" && hasValue) {
            if (!ParseNumber(argv[++i], count) || count < 101 || count > 999) {
                std::cerr << "levelgen: --count must be 101 to 999 (levels past 100 cycle)\n";
                return 2;
            }
        } else if (a == "--seed" && hasValue) {
            if (!ParseNumber(argv[++i], seed)) return Usage();
        } else if (a == "--settings" && hasValue)
            settingsFile = argv[++i];
        else if (a == "--tuning" && hasValue)
            tuningFile = argv[++i];
        else if (a == "--preview" && hasValue)
            previewDir = argv[++i];
        else if (a == "--verbose")
            verbose = true;
        else
            return Usage();
    }
    // With the default output folder data/levels this is data/game_settings.json.
    if (settingsFile.empty()) settingsFile = out.parent_path() / "game_settings.json";

    int tutorial = GameSettings{}.levelOfTutorialButterly;
    if (auto text = engine::Files::ReadText(settingsFile)) {
        // Exceptions are off, so malformed JSON comes back as a discarded value and the default
        // tutorial level stays in force.
        auto json = nlohmann::ordered_json::parse(*text, nullptr, false);
        GameSettings settings;
        if (!json.is_discarded()) {
            settings.ReadJson(json);
            tutorial = settings.levelOfTutorialButterly;
        }
    } else {
        std::cerr << "levelgen: no " << settingsFile.string() << "; butterfly tutorial on level "
                  << tutorial << '\n';
    }

    // The balancing corrections live beside the report; without the file every level plays as
    // planned.
    const bool tuningGiven = !tuningFile.empty();
    if (!tuningGiven) tuningFile = out.parent_path() / "balancing" / "tuning.csv";
    std::optional<Tuning> tuning = ReadTuning(tuningFile);
    // Only a file named on the command line has to exist; a missing default file leaves the tuning
    // empty and the generator gets a null pointer.
    if (!tuning && tuningGiven) {
        std::cerr << "levelgen: cannot read " << tuningFile.string() << '\n';
        return 2;
    }

    auto levels = GenerateLevels(count, seed, tutorial, verbose ? &std::cerr : nullptr,
                                 tuning ? &*tuning : nullptr);

    // The star thresholds measured by pellix-sim --stars, beside the tuning file.
    if (auto stars = ReadStarTable(tuningFile.parent_path() / "stars.csv")) {
        for (GeneratedLevel& g : levels) {
            auto it = stars->find(g.plan.number);
            // A level without a row keeps the multipliers the generator gave it.
            if (it == stars->end()) continue;
            g.data.star2Multiplier = it->second.star2;
            g.data.star3Multiplier = it->second.star3;
        }
    }

    std::error_code ec;
    fs::create_directories(out, ec);
    // Files of an earlier, longer table would otherwise stay in it and be loaded.
    const std::regex levelName("[0-9]+\\.json");
    // With a count of 150, 151.json is removed while 150.json and notes.json stay. A name whose
    // digits overflow an int fails to parse and stays too. If the folder cannot be opened, the
    // iterator starts at its end and the loop does not run.
    for (const auto& entry : fs::directory_iterator(out, ec)) {
        const std::string name = entry.path().filename().string();
        int number = 0;
        if (std::regex_match(name, levelName) &&
            ParseNumber(name.substr(0, name.size() - 5), number) && number > count)
            fs::remove(entry.path(), ec);
    }

    std::map<std::string, int> mix;
    for (const GeneratedLevel& g : levels) {
        // Sixteen bytes hold the longest non-negative int: ten digits, the five characters of
        // ".json" and the terminator.
        char name[16];
        std::snprintf(name, sizeof name, "%03d.json", g.plan.number);
        // The first failed write ends the run, so the levels already written stay on disk and the
        // summary is not printed.
        if (!engine::Files::WriteAllAtomic(out / name, LevelFileText(g.data))) {
            std::cerr << "levelgen: cannot write " << (out / name).string() << '\n';
            return 1;
        }
        if (!previewDir.empty()) {
            fs::create_directories(previewDir, ec);
            char svg[16];
            std::snprintf(svg, sizeof svg, "%03d.svg", g.plan.number);
            const std::string title = std::string(name).substr(0, 3) + " " +
                                      FamilyName(g.plan.family) + " " + ModeName(g.data.gameModeId);
            // The result is not looked at: a picture that fails to write neither stops the run nor
            // changes the exit code.
            engine::Files::WriteAllAtomic(previewDir / svg, PreviewSvg(g.data, title));
        }
        // This run of the search is only for its log on stderr; the crossings it returns are
        // dropped and the record stays as written.
        if (verbose) PellixEditor::CheckCrossedPoints(g.data, &std::cerr);
        const GeometryReport rep = CheckGeometry(g.data);
        // The length printed is that of the first track, even when the level has two.
        std::printf(
            "%03d %-16s %-9s tracks %d %-13s len %5.1f crossings %d balls %3d colours %d "
            "theme %d ball %.0fpx%s\n",
            g.plan.number, FamilyName(g.plan.family), ModeName(g.data.gameModeId).c_str(),
            g.data.pathCount, ShooterName(g.data), rep.lengths[0], rep.crossings, g.data.ballsCount,
            g.data.colorCount, g.data.bacgrkoundId, rep.framing.ballPixels,
            g.plan.boss ? " boss" : "");
        // Each level adds one to four tallies: its family, mode, track count and shooter. Each of
        // these groups therefore sums to the number of levels, which is a quick check on the
        // summary.
        ++mix[std::string(FamilyName(g.plan.family))];
        ++mix["mode " + ModeName(g.data.gameModeId)];
        ++mix["tracks " + std::to_string(g.data.pathCount)];
        ++mix[std::string("shooter ") + ShooterName(g.data)];
    }
    // The map is sorted by text, so family names mix with the prefixed keys: "serpentine" comes
    // before "shooter centre", and "spiral-in" after it. The leading # sets these totals apart
    // from the level lines, which start with a number.
    for (const auto& [what, n] : mix)
        std::printf("# %-22s %d\n", what.c_str(), n);
    return 0;
}
