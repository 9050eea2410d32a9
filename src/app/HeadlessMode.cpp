#include "app/HeadlessMode.h"

#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Boot.h"
#include "app/HeadlessPlay.h"
#include "engine/core/Numbers.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Texture.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix::app {

namespace {

int PlayOneHeadless(const AppOptions& options, engine::HeadlessPlatform& platform, int level) {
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
        std::cout << line.dump() << '\n';
    } else if (!r.built) {
        std::cout << "pellix: level " << r.level << " has no playable record\n";
    } else {
        std::cout << "pellix: level " << r.level << " (record " << r.record << ") " << outcome
                  << ", score " << r.score << ", " << r.stars << " stars, " << r.shots << " shots, "
                  << engine::FormatFloat(static_cast<float>(r.gameSeconds)) << " s\n";
    }
    if (undecided) {
        std::cerr << "pellix: level " << r.level << " seed " << play.seed << " is undecided after "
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
    static GameSettings settings;
    if (StaticData::gameSettings == nullptr) {
        DataLoadResult loaded = DesignerData::LoadGameSettings(settings);
        if (!loaded.ok) {
            std::cerr << "pellix: the designer data in " << DesignerData::DataDir().string()
                      << " has problems; playing the " << settings.levels.size()
                      << " levels before the first broken one:\n";
            for (const auto& p : loaded.problems)
                std::cerr << "  " << p << '\n';
        }
        StaticData::gameSettings = &settings;
    }

    // One level, or a run of levels (--levels A-B) played in turn with a report each.
    // Both ends were range-checked with the command line, so the count below cannot wrap.
    const int first = options.levelsFirst.value_or(options.level.value_or(1));
    const int last = options.levelsLast.value_or(first);
    int rc = 0;
    for (int level = first; level <= last; ++level) {
        if (PlayOneHeadless(options, platform, level) != 0) rc = 1;
    }
    return rc;
}

}  // namespace pellix::app
