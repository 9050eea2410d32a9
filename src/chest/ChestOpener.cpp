/*
 * Decides whether a chest can be opened and turns it into changes to the player record. The star
 * chest checks the record, the star count and the segment before it touches anything, then draws
 * the contents, spends the stars and commits, with analytics last. The pet chest derives the
 * waiting animal from the level and saves it as current. Both paths work directly on
 * SaveManager::playerData.
 */
#include "chest/ChestOpener.h"

#include <algorithm>
#include <iostream>

#include "data/SaveManager.h"
#include "engine/core/Random.h"
#include "rewards/RewardGrant.h"
#include "services/NimbrelManager.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix {

namespace {

// Built-in defaults serve until StaticData has settings. The static lives for the whole program,
// so the returned reference stays valid in that case.
const GameSettings& Settings() {
    static const GameSettings initial;
    return StaticData::gameSettings ? *StaticData::gameSettings : initial;
}

void Report(const char* currency, int32_t amount, const std::string& segmentName) {
    // The facade drops zero amounts itself; a grant of nothing is not news either way.
    if (amount > 0)
        Nimbrel::NimbrelManager::GameAnalyticsUpdateCurrency(currency, amount, "StartChest",
                                                             segmentName);
}

}  // namespace

// The scan does not stop at the first match, so the later row wins and the table has to be in
// ascending minLevel order. With minLevel 1, 10 and 20, level 15 gives index 1.
int ChestOpener::SegmentFor(const StarChestSettings& settings, int32_t level) {
    int found = -1;
    for (size_t i = 0; i < settings.segments.size(); ++i) {
        const auto& s = settings.segments[i];
        if (!s.IsEmpty() && s.minLevel <= level) found = static_cast<int>(i);
    }
    return found;
}

std::vector<int32_t> ChestOpener::DrawCounts(int32_t count, const std::vector<int32_t>& weights) {
    std::vector<int32_t> out(weights.size(), 0);
    // The result has one entry per weight even when nothing is drawn, which lets OpenStarChest
    // index it without checking.
    if (weights.empty() || count <= 0) return out;
    int64_t total = 0;
    for (int32_t w : weights)
        total += std::max(w, 0);
    for (int32_t d = 0; d < count; ++d) {
        // Weights are at most a million each (the settings' range), so the sum fits an int.
        const int64_t r =
            engine::Random::Range(0, static_cast<int>(std::min<int64_t>(total, INT32_MAX)));
        // The last kind is the fallback: with a total of 0 the running sum never rises above r, so
        // the loop picks nothing.
        size_t kind = weights.size() - 1;
        int64_t running = 0;
        for (size_t k = 0; k < weights.size(); ++k) {
            running += std::max(weights[k], 0);
            // With weights 50, 30 and 20, r = 60 is not below 50 but is below 80, so it counts for
            // kind 1.
            if (r < running) {
                kind = k;
                break;
            }
        }
        ++out[kind];
    }
    return out;
}

bool ChestOpener::StarChestFull() {
    // The floor of 1 stops a configured size of 0 from making an empty chest count as full.
    // OpenStarChest applies the same floor, so both agree.
    return SaveManager::playerData &&
           SaveManager::playerData->starChests >= std::max(Settings().starsInStarChest, 1);
}

StarChestResult ChestOpener::OpenStarChest(const StarChestSettings& settings) {
    StarChestResult result;
    if (!SaveManager::playerData) {
        result.why = "no player record";
        return result;
    }
    PlayerData& pd = *SaveManager::playerData;
    const int32_t size = std::max(Settings().starsInStarChest, 1);
    if (pd.starChests < size) {
        result.why = "the chest holds " + std::to_string(pd.starChests) + " of " +
                     std::to_string(size) + " stars";
        return result;
    }
    const int index = SegmentFor(settings, pd.level);
    if (index < 0) {
        result.why = "no star-chest segment applies to level " + std::to_string(pd.level);
        std::cerr << "pellix: the star chest stays closed: " << result.why << "\n";
        return result;
    }
    const StarChestSegment& seg = settings.segments[static_cast<size_t>(index)];

    RewardGrant grant("star_chest");
    grant.AddCoins(seg.coins);
    grant.AddUnlimitedLife(seg.minutesUnlimitedLives);
    const auto boosters = DrawCounts(seg.boostersCount, {seg.booster1Proba, seg.booster2Proba});
    grant.AddBooster1(boosters[0]);
    grant.AddBooster2(boosters[1]);
    const auto bonuses =
        DrawCounts(seg.bonusCount, {seg.bonus1Proba, seg.bonus2Proba, seg.bonus3Proba});
    grant.AddBonus1(bonuses[0]);
    grant.AddBonus2(bonuses[1]);
    grant.AddBonus3(bonuses[2]);
    // Only one chest's worth is spent, so 23 stars with a size of 20 leave 3 for the next chest.
    // This comes before Commit so that the save includes it.
    pd.starChests -= size;
    pd.lastSeenStarChests = pd.starChests;
    if (!grant.Commit()) {
        result.why = "the save failed";
        return result;
    }
    // Reported once saved, with what the chest gave (not the balance it led to).
    const std::string name = seg.name.empty() ? "segment" + std::to_string(index) : seg.name;
    Report("Coin", seg.coins, name);
    Report("BoosterA", boosters[0], name);
    Report("BoosterB", boosters[1], name);
    Report("BonusA", bonuses[0], name);
    Report("BonusB", bonuses[1], name);
    Report("BonusC", bonuses[2], name);
    result.opened = true;
    result.segment = index;
    result.items = grant.items();
    return result;
}

int32_t ChestOpener::PetChestAnimal() {
    if (!SaveManager::playerData) return -1;
    const int32_t per = std::max(Settings().levelsToUnlockNewAnimal, 1);
    // Integer division rounds down: at 10 levels per animal, level 25 gives animal 2, which waits
    // only while currentAnimal is below 2.
    const int32_t a = SaveManager::playerData->level / per;
    if (a > SaveManager::playerData->currentAnimal && a <= kLastAnimal) return a;
    return -1;
}

bool ChestOpener::ClaimPetChest() {
    const int32_t a = PetChestAnimal();
    if (a < 0) return false;
    // PetChestAnimal returns -1 without a record, so getting here means that one exists.
    PlayerData& pd = *SaveManager::playerData;
    // A full copy is kept so that a failed save puts the record back and the chest can be claimed
    // again. After a successful save currentAnimal equals the animal, and a second claim is
    // refused.
    const PlayerData before = pd;
    pd.currentAnimal = a;
    pd.chosenAnimal = a;
    if (!SaveManager::SavePlayerData()) {
        pd = before;
        return false;
    }
    return true;
}

}  // namespace pellix
