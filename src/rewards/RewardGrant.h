#pragma once
// Granting a reward exactly once. A grant changes the player record in memory (the Add
// operations, saturating), then Commit saves the record, the bookkeeping of its source (the
// star count a chest spends, the wheel's day) and the list of what was granted and not yet shown
// in one store transaction: a process killed at any moment leaves the reward granted once or
// not at all. When the store refuses, the record is put back as it was and nothing is granted.
//
//   RewardGrant g("star_chest");
//   g.AddCoins(60);  g.AddBooster1(1);
//   pd.starChests -= 24;                 // the source's own change to the record
//   if (g.Commit()) RewardCanvas::Show(g.items(), ...);
//
// The granted list stays under "rewards_unclaimed" until the reward popup's claim, so a reward
// whose popup never appeared (the app was killed) can be shown at the next start without being
// granted again.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/PlayerData.h"
#include "engine/io/PreferenceStore.h"
#include "rewards/RewardItem.h"

namespace pellix {

class RewardGrant {
public:
    static constexpr const char* kUnclaimedKey = "rewards_unclaimed";

    // `source` names the grant in the unclaimed record ("star_chest", "daily_gift", ...). Takes
    // a copy of the player record to roll back to; no record: every Add does nothing and Commit
    // fails.
    explicit RewardGrant(std::string source);

    // Each does nothing for an amount of 0 or less; otherwise it changes the record in memory and
    // lists the item.
    void AddCoins(int32_t coins, std::string sprite = {});
    void AddUnlimitedLife(int32_t minutes);
    void AddBonus1(int32_t n);
    void AddBonus2(int32_t n);
    void AddBonus3(int32_t n);
    void AddBooster1(int32_t n);
    void AddBooster2(int32_t n);
    void Add(const RewardItem& item);

    const RewardList& items() const { return items_; }
    RewardKinds kinds() const { return KindsOf(items_); }

    // Saves everything in one transaction with `extra` changes to other keys. False when there
    // is no record or the store refused: the record in memory is then back to the state before
    // the grant (also the source's own changes made after this object was made).
    bool Commit(const std::vector<engine::PreferenceChange>& extra = {});

    // What was granted and not yet claimed in the reward popup, oldest first (empty when none or
    // the stored list is unreadable).
    struct Unclaimed {
        std::string source;
        RewardList items;
    };
    static std::vector<Unclaimed> PendingClaims();
    // The reward popup's claim: the granted lists have been shown.
    static bool MarkClaimed();

private:
    std::string source_;
    std::optional<PlayerData> before_;
    RewardList items_;
    bool committed_ = false;
};

// Adds to an item count without wrapping (counts stop at the top of their range).
int32_t AddCount(int32_t have, int64_t add);

}  // namespace pellix
