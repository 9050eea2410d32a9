#pragma once
// Plugs the economy into the home screen's seams (MenuManager::services): the star chest and its
// reward popup, the star flight after won levels, the pet chest's slot, the daily wheel, the
// rewards granted but never shown, the pre-level popup with its booster purchase. Called once by
// the composition root (and by tests) with the designer tables the economy reads.
//
//   InstallHomeEconomy(starChestTable, dailyGiftSettings);
#include "dailygift/DailyGiftSettings.h"
#include "settings/StarChestSettings.h"

namespace pellix {

// Keeps copies of both tables; calling it again replaces them.
void InstallHomeEconomy(const StarChestSettings& starChest, const DailyGiftSettings& dailyGift);

// The pending-rewards popup is shown once per process; tests start over with this.
void ResetHomeEconomyForTests();

}  // namespace pellix
