#include "app/HeadlessMode.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "board/HeadlessPlay.h"
#include "engine/core/Numbers.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix::app {

int RunHeadless(const AppOptions& options) {
    static GameSettings settings;
    if (StaticData::gameSettings == nullptr) {
        DataLoadResult loaded = DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
        if (!loaded.ok) {
            std::cerr << "pellix: the designer data in " << DesignerData::DataDir().string()
                      << " has problems; playing the " << settings.levels.size()
                      << " levels before the first broken one\n";
        }
        StaticData::gameSettings = &settings;
    }

    HeadlessOptions play;
    play.level = options.level.value_or(1);
    play.seed = static_cast<uint64_t>(options.seed.value_or(1));
    if (options.maxSeconds && *options.maxSeconds > 0.0f) play.maxSeconds = *options.maxSeconds;
    const HeadlessResult r = PlayLevelHeadless(play);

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
        if (!r.built) line["error"] = "no playable level record";
        std::cout << line.dump() << '\n';
    } else if (!r.built) {
        std::cout << "pellix: level " << r.level << " has no playable record\n";
    } else {
        std::cout << "pellix: level " << r.level << " (record " << r.record << ") "
                  << (r.won ? "won" : (r.lost ? "lost" : "undecided")) << ", score " << r.score
                  << ", " << r.stars << " stars, " << r.shots << " shots, "
                  << engine::FormatFloat(static_cast<float>(r.gameSeconds)) << " s\n";
    }
    return r.built ? 0 : 1;
}

}  // namespace pellix::app
