#pragma once
// The one persistent record of the player. Saved as compact JSON under "playerdata"; the member
// order of that text is the declaration order below.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace pellix {

struct PlayerData {
    int32_t level = 0;  // the level played next (1-based); won levels = level - 1
    int32_t tries = 0;  // attempts at the current level, this one included
    int32_t coins = 0;
    int32_t starChests = 0;              // stars collected towards the star chest
    int32_t currentAnimal = 0;           // Animals value: highest unlock already celebrated
    int32_t chosenAnimal = 0;            // Animals value riding the shooter
    int32_t lastSeenStarChests = 0;      // star count already shown on the home screen's bar
    int32_t bonus1 = 0;                  // fireball bonuses ("BonusA")
    int32_t bonus2 = 0;                  // multicolour bonuses ("BonusB")
    int32_t bonus3 = 0;                  // bomb bonuses ("BonusC")
    int32_t booster1 = 0;                // TNT boosters ("BoosterA")
    int32_t booster2 = 0;                // paint boosters ("BoosterB")
    int32_t lives = 0;                   // 0 .. maxLives
    int32_t lifeTimestamp = 0;           // UTC seconds: start of the running refill interval
    int32_t levelGivenUp = 0;            // level left unfinished in the background; 0 when none
    bool leftDuringLastLevel = false;    // a level board is in progress
    int32_t infLifeEndTimestamp = 0;     // UTC seconds at which infinite lives end
    std::vector<std::string> purchases;  // product ids, each at most once
    int32_t lastDayFreeOffer = 0;        // local day of year of the last free offer
    // Temporary impulsive offers: end time (UTC seconds) and id, parallel lists.
    std::vector<int32_t> tmpImpOfferEnds;
    std::vector<std::string> tmpImpOfferIds;
    // Local events taken part in: five parallel lists, entry i of each is one event.
    std::vector<std::string> leTypes;  // LocalEventType value names
    std::vector<int32_t> leDates;      // local day of year the event started
    std::vector<int32_t> leCollected;  // progress towards the target
    std::vector<bool> leClaimed;
    std::vector<bool> leShown;
    int32_t lastDaily = 0;      // local day of year of the last daily-wheel spin
    int32_t lastShopNotif = 0;  // local day of year the shop tab was last opened
    int32_t difficulty = 0;     // adaptive grade 0..4

    friend bool operator==(const PlayerData&, const PlayerData&) = default;

    nlohmann::ordered_json ToJsonValue() const;
    // The save text: compact, one member per field in declaration order.
    std::string ToJson() const;

    // What a read found besides the values, by member name.
    struct ReadReport {
        // Present but not taken: the wrong JSON type, or a number that does not fit the field.
        std::vector<std::string> unreadable;
        std::vector<std::string> absent;
        bool IsAbsent(std::string_view key) const;
    };

    // Overwrites the fields whose members are present. Unknown members are ignored, and so is a
    // member of the wrong JSON type or range (the field keeps its value, the member is listed in
    // `report`) so that one odd member cannot cost the player the rest of the record. False, with
    // the record unchanged, when `text` is not a JSON object.
    bool ReadJsonText(std::string_view text, ReadReport* report = nullptr);
    void ReadJson(const nlohmann::ordered_json& value, ReadReport* report = nullptr);
};

}  // namespace pellix
