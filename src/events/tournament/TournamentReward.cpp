/*
 * Turns the text amounts of a reward tier into additions to a player record and lists each one
 * under the field it went to.
 */
#include "events/tournament/TournamentReward.h"

#include <iostream>
#include <map>

#include "engine/core/Numbers.h"

namespace pellix {

GrantedRewards TournamentReward::Grant(const std::vector<TournamentRewardItem>& reward,
                                       PlayerData& player) {
    static const std::map<std::string, int32_t PlayerData::*> kFields = {
        {"bonus1", &PlayerData::bonus1},     {"bonus2", &PlayerData::bonus2},
        {"bonus3", &PlayerData::bonus3},     {"booster1", &PlayerData::booster1},
        {"booster2", &PlayerData::booster2},
    };
    GrantedRewards granted;
    for (const auto& item : reward) {
        // Checked here as well because tiers built in code, such as those of Defaults, do not pass
        // through ReadJson.
        const auto amount = engine::ParseInt(item.amount);
        if (!amount || *amount < 1 || *amount > 1'000'000) {
            std::cerr << "pellix: tournament reward \"" << item.key << "\" has the amount \""
                      << item.amount << "\"; it must be a whole number from 1 to 1000000\n";
            continue;
        }
        // Must come before the lookup: the key is not in the map, so {"booster3", "5"} would
        // otherwise pay 5 coins.
        if (item.key == "booster3") continue;
        if (auto field = kFields.find(item.key); field != kFields.end()) {
            AddItems(player.*(field->second), *amount);
            granted.push_back({item.key, *amount});
        } else {
            AddItems(player.coins, *amount);
            // Listed as "coins" whatever the item's own key was.
            granted.push_back({"coins", *amount});
        }
    }
    return granted;
}

}  // namespace pellix
