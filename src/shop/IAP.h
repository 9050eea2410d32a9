#pragma once
// One offer of the shop, as the designers author it in data/shop/shop_settings.json: a store
// product bought with money, or the free gift claimable once per local day. Pictures are resource
// names; the screens look them up.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace pellix {

// What an offer holds besides coins, in the order the content slots of a large block show them.
enum class OfferItemKind {
    UnlimitedLives = 0,
    Bonus1 = 1,
    Bonus2 = 2,
    Bonus3 = 3,
    Booster1 = 4,
    Booster2 = 5
};

struct OfferItem {
    OfferItemKind kind = OfferItemKind::UnlimitedLives;
    int32_t amount = 0;  // hours for UnlimitedLives, a count otherwise; never 0
    friend bool operator==(const OfferItem&, const OfferItem&) = default;
};

struct IAP {
    // The record's own name: what analytics reports a free claim under ("free_gift_retrieved:"
    // + name) and how problems of the file name the offer.
    std::string name;
    bool isPaidOffer = true;  // false: the free gift, once per local day of the year
    // Store product id; also the key in PlayerData::purchases and the timed-offer lists.
    std::string googlePlayID;
    std::string appleID;               // the iOS store's id; not read by the Android store
    std::string defaultPrice;          // plain text for the designers; the store's price is shown
    bool impulsiveOffer = false;       // may pop up on the home screen
    bool appearsOnlyInWidget = false;  // never listed in the shop; a timed home widget instead
    bool canOnlyBePurchasedOnce = false;
    bool largePack = false;         // a large block (a free one is never listed)
    std::string largePackTitle;     // plain text for the designers
    std::string largePackTitleLoc;  // term: title of the large block and the impulsive popup
    std::string largePackImg;       // cover picture
    std::string tagText;            // plain text for the designers
    std::string tagTextLoc;         // term of the ribbon; empty: no ribbon
    std::string buttonImage;
    engine::Color bgColor = engine::Color::white();
    engine::Color textContainerColor = engine::Color::white();
    int32_t coinAmount = 0;
    std::string coinSprite;
    int32_t hoursUnlimitedLives = 0;  // granted as hours x 60 minutes
    int32_t booster1 = 0;
    int32_t booster2 = 0;
    int32_t bonus1 = 0;
    int32_t bonus2 = 0;
    int32_t bonus3 = 0;
    int32_t impulsiveOfferLifetime = 0;  // hours a shown impulsive offer stays; 0: no timer
    int32_t minLevel = 0;
    int32_t maxLevel = 0;                 // 1 or more: shown up to this level
    int32_t minPurchases = 0;             // 1 or more: needs at least this many products bought
    int32_t maxPurchases = 0;             // 1 or more: shown while fewer products were bought
    std::vector<int32_t> daysOfWeek;      // 1 = Monday ... 7 = Sunday; empty: every day
    std::vector<std::string> daysOfYear;  // "MMDD"; empty: every date
    // Product ids of offers of which at least one must have been bought; empty: no condition.
    std::vector<std::string> neededIAPtoShow;

    // Run time only: the store sells the product now, and its price text.
    bool isLoaded = false;
    std::string localizedPrice;

    // Lives, bonuses A-C and boosters 1-2 with a non-zero amount, in slot order.
    std::vector<OfferItem> ContentItems() const;
    // The content slots of a block with `slotCount` slots: the first `slotCount` items. An offer
    // with more kinds than its layout has slots shows only those that fit (the loader reports
    // it) and never reaches past the last slot.
    std::vector<OfferItem> ContentSlots(size_t slotCount) const;
    // What a regular block without coins shows in the coin place: the first item; none when the
    // offer holds nothing besides coins.
    bool FirstItem(OfferItem& out) const;
};

}  // namespace pellix
