/*
 * Converts the wheel's prizes between JSON and DailyGiftSettings, keeping the entries it can read
 * and reporting the rest. Load reads and parses the text, then hands the value to ReadJson, which
 * rebuilds `items` in file order because the list position is the segment number. Problems travel
 * upward as text and gain a prefix at each level: "prize 3: " in ReadJson, the file name in Load.
 * ToJsonValue writes the same members that ReadJson reads.
 */
#include "dailygift/DailyGiftSettings.h"

#include "data/JsonFields.h"
#include "engine/io/Files.h"
#include "engine/io/JsonText.h"

namespace pellix {

using json_fields::Json;

const char* DailyGiftTypeName(DailyGiftType type) {
    switch (type) {
        case DailyGiftType::SmallCoin:
            return "SmallCoin";
        case DailyGiftType::MediumCoin:
            return "MediumCoin";
        case DailyGiftType::BigCoin:
            return "BigCoin";
        case DailyGiftType::InfLife:
            return "InfLife";
        case DailyGiftType::Bomb:
            return "Bomb";
        case DailyGiftType::Tnt:
            return "Tnt";
        case DailyGiftType::Fireball:
            return "Fireball";
        case DailyGiftType::Paint:
            return "Paint";
        case DailyGiftType::Multicolor:
            return "Multicolor";
    }
    return "";
}

Json DailyGiftSettings::ToJsonValue() const {
    Json list = Json::array();
    for (const auto& item : items) {
        Json o = Json::object();
        o["type"] = DailyGiftTypeName(item.type);
        o["amount"] = item.amount;
        o["proba"] = item.proba;
        list.push_back(std::move(o));
    }
    Json out = Json::object();
    out["items"] = std::move(list);
    return out;
}

void DailyGiftSettings::ReadJson(const Json& value, std::vector<std::string>* problems) {
    auto note = [&](std::string text) {
        if (problems) problems->push_back(std::move(text));
    };
    // Cleared before the checks, so a value that is no object or has no "items" list leaves no old
    // prizes behind and Usable() is false.
    items.clear();
    if (!value.is_object()) return note("not a JSON object");
    auto it = value.find("items");
    if (it == value.end() || !it->is_array())
        return note("member \"items\" is missing or not a list; the wheel needs 8 prizes");
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& entry = (*it)[i];
        DailyGiftItems item;
        const std::string where = "prize " + std::to_string(i) + ": ";
        if (!entry.is_object()) {
            note(where + "is not an object, so it pays nothing");
            // A default prize with amount 0 and weight 0 holds the place; skipping the entry would
            // shift the later prizes onto the wrong segments.
            items.push_back(item);
            continue;
        }
        // The type by name (as in the file) or by its number.
        auto type = entry.find("type");
        bool typeOk = false;
        if (type != entry.end()) {
            for (int k = 0; k < kDailyGiftTypeCount && !typeOk; ++k) {
                const auto t = static_cast<DailyGiftType>(k);
                // Names must match exactly, including case. Numbers are compared as 64 bits, so
                // 4294967297 is not cut down to 1 and taken for MediumCoin.
                if ((type->is_string() && *type == DailyGiftTypeName(t)) ||
                    (type->is_number_integer() && type->get<int64_t>() == k)) {
                    item.type = t;
                    typeOk = true;
                }
            }
        }
        std::vector<std::string> own;
        json_fields::RangedMember<int32_t>(entry, "amount", item.amount, 0, 0, 1'000'000, &own);
        // A negative weight would make the draw's running sums go backwards and could pay a
        // segment the designers meant to switch off.
        json_fields::RangedMember<int32_t>(entry, "proba", item.proba, 0, 0, 1'000'000, &own);
        if (!typeOk) {
            own.push_back(
                "\"type\" must be one of SmallCoin, MediumCoin, BigCoin, InfLife, Bomb, "
                "Tnt, Fireball, Paint, Multicolor, so the prize pays nothing");
            // Even a valid amount and weight are dropped here, or the default type SmallCoin would
            // be paid in place of the unknown one.
            item.amount = 0;
            item.proba = 0;
        }
        for (auto& p : own)
            note(where + p);
        items.push_back(item);
    }
    if (items.size() != kSegments)
        note("the wheel needs exactly 8 prizes, the file has " + std::to_string(items.size()) +
             (items.size() < kSegments ? ", so no wheel is offered"
                                       : "; only the first 8 are used"));
    // Cut only after the message above has used the full count: nine entries report 9, then eight
    // stay and Usable() is true.
    if (items.size() > kSegments) items.resize(kSegments);
}

bool DailyGiftSettings::Load(const std::filesystem::path& file, DailyGiftSettings& out,
                             std::vector<std::string>* problems) {
    const std::string shown = file.filename().string();
    // Collected locally so the result is right even when `problems` is null. False does not mean
    // the list is unusable: nine prizes give false, yet the first eight can still be offered.
    std::vector<std::string> own;
    auto text = engine::Files::ReadText(file);
    if (!text) {
        own.push_back("missing or unreadable, so no wheel is offered");
    } else {
        std::string why;
        Json value = engine::ParseJson<Json>(*text, &why);
        if (value.is_discarded())
            own.push_back("not valid JSON (" + why + "), so no wheel is offered");
        else
            out.ReadJson(value, &own);
    }
    if (problems)
        for (auto& p : own)
            problems->push_back(shown + ": " + p);
    return own.empty();
}

}  // namespace pellix
