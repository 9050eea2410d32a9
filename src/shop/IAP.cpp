/*
 * Turns an offer's separate amount fields into one ordered list, from which the other two methods
 * take the leading items.
 */
#include "shop/IAP.h"

#include <algorithm>

namespace pellix {

std::vector<OfferItem> IAP::ContentItems() const {
    std::vector<OfferItem> items;
    // This order decides what survives when ContentSlots cuts the list and what FirstItem returns.
    // Zero and negative amounts are left out, so no slot shows an empty item.
    const std::pair<OfferItemKind, int32_t> all[] = {
        {OfferItemKind::UnlimitedLives, hoursUnlimitedLives},
        {OfferItemKind::Bonus1, bonus1},
        {OfferItemKind::Bonus2, bonus2},
        {OfferItemKind::Bonus3, bonus3},
        {OfferItemKind::Booster1, booster1},
        {OfferItemKind::Booster2, booster2},
    };
    for (const auto& [kind, amount] : all)
        if (amount > 0) items.push_back({kind, amount});
    return items;
}

std::vector<OfferItem> IAP::ContentSlots(size_t slotCount) const {
    std::vector<OfferItem> items = ContentItems();
    if (items.size() > slotCount) items.resize(slotCount);
    return items;
}

bool IAP::FirstItem(OfferItem& out) const {
    std::vector<OfferItem> items = ContentItems();
    if (items.empty()) return false;
    out = items.front();
    return true;
}

}  // namespace pellix
