#pragma once
// What a reward put into the player record, for the popup that lists it.
#include <cstdint>
#include <string>
#include <vector>

namespace pellix {

struct GrantedReward {
    // "coins", "bonus1", "bonus2", "bonus3", "booster1", "booster2" or "unlimitedLives"
    std::string kind;
    int32_t amount = 0;  // items, coins, or minutes of unlimited lives
    friend bool operator==(const GrantedReward&, const GrantedReward&) = default;
};

using GrantedRewards = std::vector<GrantedReward>;

// Adds `amount` to an item count of the player record without wrapping.
void AddItems(int32_t& field, int64_t amount);

}  // namespace pellix
