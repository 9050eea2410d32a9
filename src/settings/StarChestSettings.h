#pragma once
// The star-chest reward tables: which rewards the chest holds from which level on.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace pellix {

struct StarChestSegment {
    // The designers' name of the segment ("early", "chapter 5"), carried by the analytics
    // reports of what the chest gave.
    std::string name;
    int32_t minLevel = 0;  // applies from this player level on
    int32_t coins = 0;
    int32_t minutesUnlimitedLives = 0;
    int32_t boostersCount = 0;  // pre-level boosters drawn
    int32_t booster1Proba = 0;  // relative weights: TNT, paint
    int32_t booster2Proba = 0;
    int32_t bonusCount = 0;   // in-level bonuses drawn
    int32_t bonus1Proba = 0;  // relative weights: fireball, multicolour, bomb
    int32_t bonus2Proba = 0;
    int32_t bonus3Proba = 0;

    // A row with no reward in it (a null entry, or all numbers 0): never the chest's segment.
    bool IsEmpty() const;

    friend bool operator==(const StarChestSegment&, const StarChestSegment&) = default;
};

struct StarChestSettings {
    std::vector<StarChestSegment> segments;  // ordered; may be empty

    nlohmann::ordered_json ToJsonValue() const;
    // Reads "segments"; a member of the wrong type is skipped and noted in `problems`.
    void ReadJson(const nlohmann::ordered_json& value,
                  std::vector<std::string>* problems = nullptr);
};

}  // namespace pellix
