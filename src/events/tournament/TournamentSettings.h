#pragma once
// The designers' tournament (data/tournament_settings.json): its length, the number of places,
// the bots' progress curves, the shape of their final scores and the reward of each rank.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace pellix {

// A curve through points (x, y), straight between them and flat beyond the ends.
struct ProgressCurve {
    std::vector<std::pair<float, float>> points;  // x strictly increasing
    float Evaluate(float x) const;
};

// One reward of a rank: a player field ("coins", "bonus1" ... "booster2") and an amount, an
// integer in text form as the designers enter it.
struct TournamentRewardItem {
    std::string key;
    std::string amount;
};

struct TournamentSettings {
    static constexpr const char* kFileName = "tournament_settings.json";

    int32_t lengthInHours = 72;  // a new tournament ends this long after it starts
    int32_t maxPlayers = 50;     // places in the ranking, the player included
    // Each bot follows one of these over the tournament: the share of its final score reached
    // at each elapsed fraction (0 at the start, 1 at the end).
    std::vector<ProgressCurve> progressACs;
    // A bot's final score over the ranking: x = place / maxPlayers, y x the top score.
    ProgressCurve overallScoresAC;
    // The reward of rank r is rewards[min(r, size) - 1]; an empty tier pays nothing.
    std::vector<std::vector<TournamentRewardItem>> rewards;

    // The settings a build without the file plays with.
    static TournamentSettings Defaults();

    int64_t LengthSeconds() const { return static_cast<int64_t>(lengthInHours) * 3600; }
    size_t lengthRewards() const { return rewards.size(); }
    // The tier of rank `rank` (1-based); null when there are none.
    const std::vector<TournamentRewardItem>* RewardTier(int rank) const;

    // Reads the members present. A number out of its range, a curve that is not a list of
    // [x, y] points with x rising in [0, 1] (progress curves: y in [0, 1]) or a reward whose
    // amount is not a whole number from 1 to 1000000 is reported with its key and range and left
    // as the default (a bad reward item is left out).
    void ReadJson(const nlohmann::ordered_json& value, std::vector<std::string>* problems);
    static TournamentSettings Load(const std::filesystem::path& file,
                                   std::vector<std::string>* problems);
};

}  // namespace pellix
