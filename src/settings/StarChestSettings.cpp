#include "settings/StarChestSettings.h"

#include "data/JsonFields.h"

namespace pellix {
namespace {

using json_fields::Json;

// Every number of a segment with the range the game accepts; a value outside it (or of the wrong
// type) is reported and the segment keeps the built-in 0 for it.
template <typename Record, typename Visit>
void VisitFields(Record& s, Visit&& f) {
    constexpr int32_t kWeight = 1'000'000;  // relative weights; three of them still sum in range
#define PELLIX_RANGE(name, lowest, highest) f(#name, s.name, lowest, highest)
    PELLIX_RANGE(minLevel, 0, 1'000'000);
    PELLIX_RANGE(coins, 0, 1'000'000);
    PELLIX_RANGE(minutesUnlimitedLives, 0, 100'000);
    PELLIX_RANGE(boostersCount, 0, 100);
    PELLIX_RANGE(booster1Proba, 0, kWeight);
    PELLIX_RANGE(booster2Proba, 0, kWeight);
    PELLIX_RANGE(bonusCount, 0, 100);
    PELLIX_RANGE(bonus1Proba, 0, kWeight);
    PELLIX_RANGE(bonus2Proba, 0, kWeight);
    PELLIX_RANGE(bonus3Proba, 0, kWeight);
#undef PELLIX_RANGE
}

}  // namespace

bool StarChestSegment::IsEmpty() const {
    return coins == 0 && minutesUnlimitedLives == 0 && boostersCount == 0 && bonusCount == 0;
}

nlohmann::ordered_json StarChestSettings::ToJsonValue() const {
    Json list = Json::array();
    for (const auto& segment : segments) {
        Json o = Json::object();
        if (!segment.name.empty()) o["name"] = segment.name;
        VisitFields(segment, [&](const char* key, int32_t v, int32_t, int32_t) { o[key] = v; });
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
            if (json_fields::Member(entry, "name", segment.name) == json_fields::Read::WrongType)
                own.push_back("\"name\" is not a text, so the segment has no name");
            // The segment is new, so each field still holds its built-in default.
            VisitFields(
                segment, [&](const char* key, int32_t& field, int32_t lowest, int32_t highest) {
                    const int32_t fallback = field;
                    json_fields::RangedMember(entry, key, field, fallback, lowest, highest, &own);
                });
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
