#pragma once
// The stored tournament (preference "tournamentdata"): the player's stars, the end time and the
// bots, four lists parallel to `names`. The JSON holds score, endTimeLong, names, scores,
// finalScores, progressAC, in that order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace pellix {

struct TournanentData {
    int32_t score = 0;        // the player's stars; 0: no tournament runs
    int64_t endTime = 0;      // in memory only: endTimeLong as read
    int64_t endTimeLong = 0;  // UTC seconds at which the tournament ends
    std::vector<std::string> names;
    std::vector<int32_t> scores;       // each bot's score as last shown
    std::vector<int32_t> finalScores;  // each bot's score at the end
    std::vector<int32_t> progressAC;   // each bot's progress curve (index into the settings')

    size_t Bots() const { return names.size(); }

    nlohmann::ordered_json ToJsonValue() const;
    std::string ToJson() const;

    struct ReadReport {
        std::vector<std::string> unreadable;  // present but of the wrong type or range
    };
    // Overwrites the members present (endTime follows endTimeLong). False when `text` is not a
    // JSON object (or nests too deeply); the record is then unchanged.
    bool ReadJsonText(std::string_view text, ReadReport* report = nullptr);

    // What is wrong with the bot lists: lists of unequal length, a progress curve index outside
    // [0, curves), a negative score. Empty when sound.
    std::string Damage(size_t curves) const;
    // Empties the four bot lists (as the player record's event lists are repaired).
    void ClearBots();
};

}  // namespace pellix
