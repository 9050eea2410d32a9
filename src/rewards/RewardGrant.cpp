/*
 * Applies rewards to the player record in memory, then stores the record and a note of the granted
 * items in one save. The constructor copies the record, each Add changes it and lists the item,
 * and Commit either saves everything or copies the old record back. PendingClaims reads the stored
 * notes until MarkClaimed deletes them. A source must make its own changes to the record between
 * construction and Commit for a failed save to undo them.
 */
#include "rewards/RewardGrant.h"

#include <algorithm>
#include <iostream>
#include <limits>

#include "data/SaveManager.h"
#include "engine/io/JsonText.h"

namespace pellix {

using Json = nlohmann::ordered_json;

// The sum is formed in 64 bits and then clamped: 2147483640 plus 100 gives 2147483647, and 3 plus
// -5 gives 0.
int32_t AddCount(int32_t have, int64_t add) {
    const int64_t top = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(have) + add, 0, top));
}

RewardGrant::RewardGrant(std::string source) : source_(std::move(source)) {
    if (SaveManager::playerData) before_ = *SaveManager::playerData;
}

void RewardGrant::Add(const RewardItem& item) {
    // Checked before both the change and the listing, so a refused item never reaches the
    // unclaimed list.
    if (item.amount <= 0 || !SaveManager::playerData || !before_) return;
    PlayerData& p = *SaveManager::playerData;
    switch (item.kind) {
        case RewardKind::Coins:
            SaveManager::AddCoins(item.amount);
            break;
        case RewardKind::InfiniteLife:
            SaveManager::ExtendInfiniteLife(item.amount);
            break;
        case RewardKind::Bonus1:
            p.bonus1 = AddCount(p.bonus1, item.amount);
            break;
        case RewardKind::Bonus2:
            p.bonus2 = AddCount(p.bonus2, item.amount);
            break;
        case RewardKind::Bonus3:
            p.bonus3 = AddCount(p.bonus3, item.amount);
            break;
        case RewardKind::Booster1:
            p.booster1 = AddCount(p.booster1, item.amount);
            break;
        case RewardKind::Booster2:
            p.booster2 = AddCount(p.booster2, item.amount);
            break;
    }
    items_.push_back(item);
}

void RewardGrant::AddCoins(int32_t coins, std::string sprite) {
    Add({RewardKind::Coins, coins, std::move(sprite)});
}
void RewardGrant::AddUnlimitedLife(int32_t minutes) {
    Add({RewardKind::InfiniteLife, minutes, {}});
}
void RewardGrant::AddBonus1(int32_t n) {
    Add({RewardKind::Bonus1, n, {}});
}
void RewardGrant::AddBonus2(int32_t n) {
    Add({RewardKind::Bonus2, n, {}});
}
void RewardGrant::AddBonus3(int32_t n) {
    Add({RewardKind::Bonus3, n, {}});
}
void RewardGrant::AddBooster1(int32_t n) {
    Add({RewardKind::Booster1, n, {}});
}
void RewardGrant::AddBooster2(int32_t n) {
    Add({RewardKind::Booster2, n, {}});
}

namespace {

Json StoredUnclaimed() {
    const std::string text = engine::Preferences::Get().GetString(RewardGrant::kUnclaimedKey);
    if (text.empty()) return Json::array();
    Json value = engine::ParseJson<Json>(text);
    return value.is_array() ? value : Json::array();
}

}  // namespace

bool RewardGrant::Commit(const std::vector<engine::PreferenceChange>& extra) {
    // After a success, committed_ turns a second call away, so one grant is not listed twice.
    if (!SaveManager::playerData || !before_ || committed_) return false;
    std::vector<engine::PreferenceChange> changes;
    // With no items the save below still runs for the source's own changes and `extra`; the
    // unclaimed list is left alone.
    if (!items_.empty()) {
        Json list = StoredUnclaimed();
        // A handful of popups at most; an endless pile would only come from a claim that never
        // runs, and then the oldest matter least.
        constexpr size_t kKept = 16;
        // Makes room for the new entry: 16 stored entries lose the oldest, and the push below
        // brings the 15 back to 16.
        while (list.size() >= kKept)
            list.erase(list.begin());
        Json entry = Json::object();
        entry["source"] = source_;
        entry["items"] = RewardListToJson(items_);
        list.push_back(std::move(entry));
        changes.push_back(engine::PreferenceChange::String(kUnclaimedKey, list.dump()));
    }
    changes.insert(changes.end(), extra.begin(), extra.end());
    if (!SaveManager::SavePlayerDataWith(changes)) {
        *SaveManager::playerData = *before_;
        std::cerr << "pellix: the " << source_ << " reward was not granted (the save failed)\n";
        // items() and kinds() must report nothing for a grant that was rolled back.
        items_.clear();
        return false;
    }
    committed_ = true;
    return true;
}

std::vector<RewardGrant::Unclaimed> RewardGrant::PendingClaims() {
    std::vector<Unclaimed> out;
    for (const auto& e : StoredUnclaimed()) {
        if (!e.is_object()) continue;
        Unclaimed u;
        auto s = e.find("source");
        if (s != e.end() && s->is_string()) u.source = s->get<std::string>();
        auto i = e.find("items");
        if (i != e.end()) u.items = RewardListFromJson(*i);
        // An entry left without a usable item is dropped, while one that only lacks its source is
        // kept with an empty name.
        if (!u.items.empty()) out.push_back(std::move(u));
    }
    return out;
}

bool RewardGrant::MarkClaimed() {
    auto& store = engine::Preferences::Get();
    // No key means nothing to clear, which counts as success. Deleting it clears all stored
    // entries at once.
    if (!store.HasKey(kUnclaimedKey)) return true;
    return store.DeleteKey(kUnclaimedKey);
}

}  // namespace pellix
