#pragma once
// Opening the two chests of the home screen. Both grant through RewardGrant, so the reward and
// the counts that record it are saved in one step and a chest never pays twice.
//
//   // the home screen's tap on the full star chest
//   StarChestResult r = ChestOpener::OpenStarChest(starChestSettings);
//   if (r.opened) RewardCanvas::Show(r.items, {}, [menu](auto&, RewardKinds k) { ... });
#include <cstdint>
#include <string>
#include <vector>

#include "rewards/RewardItem.h"
#include "settings/StarChestSettings.h"

namespace pellix {

struct StarChestResult {
    bool opened = false;  // false: nothing granted, no star spent
    std::string why;      // when not opened: what stopped it (for the console)
    int segment = -1;     // index of the segment used
    RewardList items;     // what was granted, in the popup's order
};

class ChestOpener {
public:
    // The last non-empty segment whose minLevel is at most `level`; -1 when none applies.
    static int SegmentFor(const StarChestSettings& settings, int32_t level);

    // Counts drawn from relative weights: `count` draws of r in [0, sum); r below the running
    // sum of weights 0..k gives kind k; with every weight 0 every draw gives the last kind.
    // Negative weights count as 0.
    static std::vector<int32_t> DrawCounts(int32_t count, const std::vector<int32_t>& weights);

    // The star chest for the player's level: needs starsInStarChest stars; grants the segment's
    // coins, infinite-life minutes, boosters and bonuses, spends the stars, marks them seen and
    // saves it all at once; reports the granted amounts to analytics ("StarChest", the
    // segment's name).
    static StarChestResult OpenStarChest(const StarChestSettings& settings);
    // Whether the star chest can be opened now (enough stars).
    static bool StarChestFull();

    // The animal the pet chest holds: floor(level / levelsToUnlockNewAnimal) when that is above
    // the celebrated currentAnimal and a real animal (up to kLastAnimal); -1 when no pet chest
    // is waiting.
    static constexpr int32_t kLastAnimal = 17;
    static int32_t PetChestAnimal();
    // The unlock scene's celebration is done: the new animal becomes current and chosen, saved.
    // False when no pet chest was waiting or the save failed (nothing changed then).
    static bool ClaimPetChest();
};

}  // namespace pellix
