#pragma once
// The daily wheel's prizes, designer data (data/daily_gift_settings.json): eight entries, entry
// i on wheel segment i, each a type, an amount and a relative weight.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pellix {

// Values are fixed: the designer file stores them by name, analytics report them by name.
enum class DailyGiftType : int {
    SmallCoin = 0,
    MediumCoin = 1,
    BigCoin = 2,
    InfLife = 3,
    Bomb = 4,
    Tnt = 5,
    Fireball = 6,
    Paint = 7,
    Multicolor = 8,
};
constexpr int kDailyGiftTypeCount = 9;
const char* DailyGiftTypeName(DailyGiftType type);

struct DailyGiftItems {
    DailyGiftType type = DailyGiftType::SmallCoin;
    int32_t amount = 0;  // for InfLife the minutes of infinite lives
    int32_t proba = 0;   // relative weight of the segment, 0 or more

    friend bool operator==(const DailyGiftItems&, const DailyGiftItems&) = default;
};

struct DailyGiftSettings {
    static constexpr size_t kSegments = 8;
    std::vector<DailyGiftItems> items;

    // The wheel needs exactly eight prizes.
    bool Usable() const { return items.size() == kSegments; }

    nlohmann::ordered_json ToJsonValue() const;
    // Reads "items". An entry with an unknown type, a negative weight or an amount out of range
    // is reported in `problems` (file-free text) and keeps the built-in value for that field
    // (weight 0: never paid); a list of other than eight entries is reported too.
    void ReadJson(const nlohmann::ordered_json& value, std::vector<std::string>* problems);

    // Reads the file; problems are prefixed with the file name. False when the file is missing,
    // unreadable, not JSON, or has problems (the settings then hold what could be read).
    static bool Load(const std::filesystem::path& file, DailyGiftSettings& out,
                     std::vector<std::string>* problems);
};

}  // namespace pellix
