#include "settings/StarChestSettings.h"

#include "data/JsonFields.h"

namespace pellix {
namespace {

using json_fields::Json;

template <typename Record, typename Visit>
void VisitFields(Record& s, Visit&& f) {
    f("minLevel", s.minLevel);
    f("coins", s.coins);
    f("minutesUnlimitedLives", s.minutesUnlimitedLives);
    f("boostersCount", s.boostersCount);
    f("booster1Proba", s.booster1Proba);
    f("booster2Proba", s.booster2Proba);
    f("bonusCount", s.bonusCount);
    f("bonus1Proba", s.bonus1Proba);
    f("bonus2Proba", s.bonus2Proba);
    f("bonus3Proba", s.bonus3Proba);
}

}  // namespace

nlohmann::ordered_json StarChestSettings::ToJsonValue() const {
    Json list = Json::array();
    for (const auto& segment : segments) {
        Json o = Json::object();
        VisitFields(segment, [&](const char* key, int32_t v) { o[key] = v; });
        list.push_back(std::move(o));
    }
    Json out = Json::object();
    out["segments"] = std::move(list);
    return out;
}

void StarChestSettings::ReadJson(const nlohmann::ordered_json& value,
                                 std::vector<std::string>* problems) {
    auto note = [&](std::string text) {
        if (problems) problems->push_back(std::move(text));
    };
    if (!value.is_object()) return note("not a JSON object");
    auto it = value.find("segments");
    if (it == value.end()) return;
    if (!it->is_array()) return note("member \"segments\" is not a list");
    std::vector<StarChestSegment> read;
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& entry = (*it)[i];
        StarChestSegment segment;
        // An empty entry (null) is an all-zero segment, as a newly added row is.
        if (entry.is_object()) {
            std::vector<std::string> own;
            VisitFields(segment, json_fields::Reader{entry, &own});
            for (auto& p : own)
                note("segment " + std::to_string(i) + ": " + p);
        } else if (!entry.is_null()) {
            note("segment " + std::to_string(i) + " is not an object");
        }
        read.push_back(segment);
    }
    segments = std::move(read);
}

}  // namespace pellix
