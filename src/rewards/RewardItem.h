#pragma once
// One thing a reward gives (coins, infinite-life minutes, a bonus or booster count) and the list
// a chest, the daily wheel or a purchase hands out. The list is also what the reward popup
// shows and what the home screen flies to its places after the claim.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pellix {

enum class RewardKind : int {
    Coins = 0,
    InfiniteLife = 1,  // amount in minutes
    Bonus1 = 2,        // fireball
    Bonus2 = 3,        // multicolour
    Bonus3 = 4,        // bomb
    Booster1 = 5,      // TNT
    Booster2 = 6,      // paint
};
constexpr int kRewardKindCount = 7;

struct RewardItem {
    RewardKind kind = RewardKind::Coins;
    int32_t amount = 0;
    // The picture shown for it; empty: the kind's own (the wheel's small, medium and big coin
    // piles give their own).
    std::string sprite;

    friend bool operator==(const RewardItem&, const RewardItem&) = default;
};

// What the home screen's claim animation needs: which kinds a reward held.
struct RewardKinds {
    bool coins = false, life = false, bonus1 = false, bonus2 = false, bonus3 = false,
         booster1 = false, booster2 = false;
    friend bool operator==(const RewardKinds&, const RewardKinds&) = default;
};

using RewardList = std::vector<RewardItem>;

RewardKinds KindsOf(const RewardList& items);
// The kind's picture ("Icons/Coin", "Items/Bonus1", ...), or the item's own.
std::string RewardSprite(const RewardItem& item);
// The card text: "+60" for counts; for lives the hours ("2h", halves to even) from 60 minutes
// on, else the minutes ("15m"), with the localised hour and minute words.
std::string RewardText(const RewardItem& item);
// The analytics currency of a kind ("Coin", "BonusA", ... "BoosterB"); empty for lives.
const char* RewardCurrency(RewardKind kind);
const char* RewardKindName(RewardKind kind);

nlohmann::ordered_json RewardListToJson(const RewardList& items);
// Entries of unknown kinds or amounts of the wrong type are left out.
RewardList RewardListFromJson(const nlohmann::ordered_json& value);

}  // namespace pellix
