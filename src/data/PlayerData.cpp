#include "data/PlayerData.h"

#include <algorithm>

#include "data/JsonFields.h"
#include "engine/io/JsonText.h"

namespace pellix {
namespace {

using json_fields::Json;

// The one list of members, in save order; reading and writing both walk it.
template <typename Record, typename Visit>
void VisitFields(Record& p, Visit&& f) {
    f("level", p.level);
    f("tries", p.tries);
    f("coins", p.coins);
    f("starChests", p.starChests);
    f("currentAnimal", p.currentAnimal);
    f("chosenAnimal", p.chosenAnimal);
    f("lastSeenStarChests", p.lastSeenStarChests);
    f("bonus1", p.bonus1);
    f("bonus2", p.bonus2);
    f("bonus3", p.bonus3);
    f("booster1", p.booster1);
    f("booster2", p.booster2);
    f("lives", p.lives);
    f("lifeTimestamp", p.lifeTimestamp);
    f("levelGivenUp", p.levelGivenUp);
    f("leftDuringLastLevel", p.leftDuringLastLevel);
    f("infLifeEndTimestamp", p.infLifeEndTimestamp);
    f("purchases", p.purchases);
    f("lastDayFreeOffer", p.lastDayFreeOffer);
    f("tmpImpOfferEnds", p.tmpImpOfferEnds);
    f("tmpImpOfferIds", p.tmpImpOfferIds);
    f("leTypes", p.leTypes);
    f("leDates", p.leDates);
    f("leCollected", p.leCollected);
    f("leClaimed", p.leClaimed);
    f("leShown", p.leShown);
    f("lastDaily", p.lastDaily);
    f("lastShopNotif", p.lastShopNotif);
    f("difficulty", p.difficulty);
}

struct Writer {
    Json& out;
    template <typename T>
    void operator()(const char* key, const std::vector<T>& list) {
        out[key] = json_fields::List(list);
    }
    template <typename T>
    void operator()(const char* key, const T& value) {
        out[key] = value;
    }
};

struct ReportingReader {
    const Json& object;
    PlayerData::ReadReport* report;
    template <typename T>
    void operator()(const char* key, T& field) {
        const json_fields::Read r = json_fields::Member(object, key, field);
        if (report == nullptr) return;
        if (r == json_fields::Read::WrongType) report->unreadable.emplace_back(key);
        if (r == json_fields::Read::Absent) report->absent.emplace_back(key);
    }
};

}  // namespace

bool PlayerData::ReadReport::IsAbsent(std::string_view key) const {
    return std::find(absent.begin(), absent.end(), key) != absent.end();
}

nlohmann::ordered_json PlayerData::ToJsonValue() const {
    Json out = Json::object();
    VisitFields(*this, Writer{out});
    return out;
}

std::string PlayerData::ToJson() const {
    // Product and offer ids come from outside; a byte sequence that is not UTF-8 is written
    // replaced rather than making the save throw.
    return ToJsonValue().dump(-1, ' ', false, Json::error_handler_t::replace);
}

void PlayerData::ReadJson(const nlohmann::ordered_json& value, ReadReport* report) {
    if (!value.is_object()) return;
    // Members of the wrong type are skipped: the record is the player's, and a field at its
    // default is better than losing the whole save over one odd member.
    VisitFields(*this, ReportingReader{value, report});
}

bool PlayerData::ReadJsonText(std::string_view text, ReadReport* report) {
    Json value = engine::ParseJson<Json>(text);
    if (value.is_discarded() || !value.is_object()) return false;
    ReadJson(value, report);
    return true;
}

}  // namespace pellix
