/*
 * Turns reward items into what other code needs: flags for the kinds present, a picture, a card
 * text, an analytics currency and a JSON form. The functions keep no state and work from the
 * item's kind through switches. RewardListToJson and RewardListFromJson form a pair that meets in
 * RewardKindName, whose words identify the kinds in the JSON. The reader drops entries it cannot
 * use and keeps the rest.
 */
#include "rewards/RewardItem.h"

#include <cmath>

#include "engine/loc/Localization.h"

namespace pellix {

RewardKinds KindsOf(const RewardList& items) {
    RewardKinds k;
    for (const auto& item : items) {
        // An item with nothing to give must not set its flag, or its kind would be reported as
        // held.
        if (item.amount <= 0) continue;
        switch (item.kind) {
            case RewardKind::Coins:
                k.coins = true;
                break;
            case RewardKind::InfiniteLife:
                k.life = true;
                break;
            case RewardKind::Bonus1:
                k.bonus1 = true;
                break;
            case RewardKind::Bonus2:
                k.bonus2 = true;
                break;
            case RewardKind::Bonus3:
                k.bonus3 = true;
                break;
            case RewardKind::Booster1:
                k.booster1 = true;
                break;
            case RewardKind::Booster2:
                k.booster2 = true;
                break;
        }
    }
    return k;
}

std::string RewardSprite(const RewardItem& item) {
    if (!item.sprite.empty()) return item.sprite;
    switch (item.kind) {
        case RewardKind::Coins:
            return "Icons/Coin";
        case RewardKind::InfiniteLife:
            return "Icons/InfiniteHeart";
        case RewardKind::Bonus1:
            return "Items/Bonus1";
        case RewardKind::Bonus2:
            return "Items/Bonus2";
        case RewardKind::Bonus3:
            return "Items/Bonus3";
        case RewardKind::Booster1:
            return "Boosters/Tnt";
        case RewardKind::Booster2:
            return "Boosters/Paint";
    }
    // Reached only by a value outside the enum, such as a bad cast; each named kind returns above.
    return "Icons/Coin";
}

std::string RewardText(const RewardItem& item) {
    if (item.kind != RewardKind::InfiniteLife) return "+" + std::to_string(item.amount);
    auto& loc = engine::Localization::Get();
    if (item.amount >= 60) {
        // Whole hours, halves to the even neighbour.
        const double hours = std::nearbyint(item.amount / 60.0);
        return std::to_string(static_cast<int64_t>(hours)) + loc.Text("h");
    }
    return std::to_string(item.amount) + loc.Text("m");
}

const char* RewardCurrency(RewardKind kind) {
    switch (kind) {
        case RewardKind::Coins:
            return "Coin";
        case RewardKind::InfiniteLife:
            return "";
        case RewardKind::Bonus1:
            return "BonusA";
        case RewardKind::Bonus2:
            return "BonusB";
        case RewardKind::Bonus3:
            return "BonusC";
        case RewardKind::Booster1:
            return "BoosterA";
        case RewardKind::Booster2:
            return "BoosterB";
    }
    return "";
}

// These words are written into saved reward lists and compared on reading. Changing one makes
// entries saved under the old word unknown, and RewardListFromJson then drops them.
const char* RewardKindName(RewardKind kind) {
    switch (kind) {
        case RewardKind::Coins:
            return "coins";
        case RewardKind::InfiniteLife:
            return "life";
        case RewardKind::Bonus1:
            return "bonus1";
        case RewardKind::Bonus2:
            return "bonus2";
        case RewardKind::Bonus3:
            return "bonus3";
        case RewardKind::Booster1:
            return "booster1";
        case RewardKind::Booster2:
            return "booster2";
    }
    return "";
}

nlohmann::ordered_json RewardListToJson(const RewardList& items) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& item : items) {
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        o["kind"] = RewardKindName(item.kind);
        o["amount"] = item.amount;
        // Left out when empty, so the item read back has an empty sprite too and RewardSprite
        // picks the kind's picture.
        if (!item.sprite.empty()) o["sprite"] = item.sprite;
        list.push_back(std::move(o));
    }
    return list;
}

RewardList RewardListFromJson(const nlohmann::ordered_json& value) {
    RewardList out;
    if (!value.is_array()) return out;
    for (const auto& o : value) {
        if (!o.is_object()) continue;
        auto kind = o.find("kind");
        auto amount = o.find("amount");
        if (kind == o.end() || !kind->is_string() || amount == o.end() ||
            !amount->is_number_integer())
            continue;
        const int64_t n = amount->get<int64_t>();
        // The range is checked on the 64-bit value, before the cast below narrows it: 3000000000
        // is dropped instead of turning into another amount.
        if (n <= 0 || n > INT32_MAX) continue;
        // Finds the kind by trying the name of each value from 0 up. This needs the enum to stay
        // without gaps and kRewardKindCount to match it; a kind beyond the count could be written
        // but not read back.
        for (int k = 0; k < kRewardKindCount; ++k) {
            if (*kind == RewardKindName(static_cast<RewardKind>(k))) {
                RewardItem item{static_cast<RewardKind>(k), static_cast<int32_t>(n), {}};
                auto sprite = o.find("sprite");
                if (sprite != o.end() && sprite->is_string())
                    item.sprite = sprite->get<std::string>();
                out.push_back(std::move(item));
            }
        }
    }
    return out;
}

}  // namespace pellix
