/*
 * Converts the tournament record to and from JSON and checks that its bot lists fit together.
 * Reading and checking are separate steps: ReadJsonText judges each member's type alone, while
 * Damage compares the lists with each other and with the number of curves. A caller should
 * therefore run Damage after a read and before indexing the lists in parallel.
 */
#include "events/tournament/TournanentData.h"

#include <algorithm>

#include "data/JsonFields.h"
#include "liveops/LimitedJson.h"

namespace pellix {

nlohmann::ordered_json TournanentData::ToJsonValue() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["score"] = score;
    // endTime is not written; ReadJsonText sets it again from this value.
    out["endTimeLong"] = endTimeLong;
    out["names"] = names;
    out["scores"] = scores;
    out["finalScores"] = finalScores;
    out["progressAC"] = progressAC;
    return out;
}

std::string TournanentData::ToJson() const {
    return ToJsonValue().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool TournanentData::ReadJsonText(std::string_view text, ReadReport* report) {
    auto value = ParseOutsideJson(text);
    // Returns before any member is touched, which is what keeps the record unchanged on failure.
    if (!value || !value->is_object()) return false;
    auto note = [report](const char* key) {
        if (report) report->unreadable.emplace_back(key);
    };
    using json_fields::Read;
    if (json_fields::Member(*value, "score", score) == Read::WrongType) note("score");
    if (auto it = value->find("endTimeLong"); it != value->end()) {
        // An unsigned value above INT64_MAX would not fit the signed field, so it is noted as
        // unreadable and the field keeps its value.
        if (it->is_number_integer() &&
            (!it->is_number_unsigned() || it->get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)))
            endTimeLong = it->get<int64_t>();
        else
            note("endTimeLong");
    }
    if (json_fields::Member(*value, "names", names) == Read::WrongType) note("names");
    if (json_fields::Member(*value, "scores", scores) == Read::WrongType) note("scores");
    if (json_fields::Member(*value, "finalScores", finalScores) == Read::WrongType)
        note("finalScores");
    if (json_fields::Member(*value, "progressAC", progressAC) == Read::WrongType)
        note("progressAC");
    endTime = endTimeLong;
    return true;
}

std::string TournanentData::Damage(size_t curves) const {
    const size_t n = names.size();
    // Lengths are compared first: with 3 names and 2 scores, the third bot would have no score to
    // read. Four empty lists pass.
    if (scores.size() != n || finalScores.size() != n || progressAC.size() != n)
        return "its bot lists have different lengths (" + std::to_string(n) + " names, " +
               std::to_string(scores.size()) + " scores, " + std::to_string(finalScores.size()) +
               " final scores, " + std::to_string(progressAC.size()) + " curves)";
    for (int32_t c : progressAC)
        if (c < 0 || static_cast<size_t>(c) >= curves)
            return "a bot's progress curve " + std::to_string(c) + " is not one of the " +
                   std::to_string(curves) + " curves";
    if (std::any_of(scores.begin(), scores.end(), [](int32_t s) { return s < 0; }))
        return "a bot's score is negative";
    return {};
}

// The lists are emptied together to stay parallel; score and end time are kept, so the player's
// stars survive.
void TournanentData::ClearBots() {
    names.clear();
    scores.clear();
    finalScores.clear();
    progressAC.clear();
}

}  // namespace pellix
