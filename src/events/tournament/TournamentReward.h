#pragma once
// The reward of a finished tournament: (key, amount) pairs granted into the player record.
#include <vector>

#include "data/PlayerData.h"
#include "events/tournament/TournamentSettings.h"
#include "liveops/RewardGrant.h"

namespace pellix {

class TournamentReward {
public:
    // Adds each pair to `player`: "bonus1" ... "bonus3", "booster1", "booster2" to that field,
    // "booster3" to nothing (no such item yet), any other key to the coins. An amount that is not
    // a whole number from 1 to 1000000 pays nothing. No save of its own. Returns what was added.
    static GrantedRewards Grant(const std::vector<TournamentRewardItem>& reward,
                                PlayerData& player);
};

}  // namespace pellix
