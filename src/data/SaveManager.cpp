#include "data/SaveManager.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "engine/core/Clock.h"
#include "engine/io/PreferenceStore.h"

namespace pellix {
namespace {

struct State {
    // Set while an unreadable stored record could not be kept aside: saving would then
    // overwrite the only copy, so the session plays on without saving.
    bool saveBlocked = false;
};

State& S() {
    static State state;
    return state;
}

const SaveRules& Settings() {
    static const SaveRules initial;
    return SaveManager::rules ? *SaveManager::rules : initial;
}

constexpr int64_t kCoinsTop = std::numeric_limits<int32_t>::max();

int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Keeps the stored "playerdata" text under a key of its own, never over an earlier copy, before
// anything replaces it. `what` says what was wrong and what happens next. False when the store
// refused.
bool KeepStoredRecord(engine::PreferenceStore& store, const std::string& what) {
    const std::string aside =
        engine::KeepAside(store, SaveManager::kPlayerDataKey, SaveManager::kUnreadableKey,
                          SaveManager::GetTimestamp());
    if (!aside.empty())
        std::cerr << "pellix: the saved player record " << what
                  << "; the stored text is kept under \"" << aside << "\"\n";
    else
        std::cerr
            << "pellix: the saved player record " << what
            << "; the stored text could not be kept aside, so nothing is saved this session\n";
    return !aside.empty();
}

void FirstLaunchValues(PlayerData& p) {
    p.currentAnimal = 0;
    p.chosenAnimal = 0;
    p.level = 1;
    p.coins = 300;
    p.bonus1 = p.bonus2 = p.bonus3 = 3;
    p.booster1 = p.booster2 = 3;
    p.lives = SaveManager::MaxLives();
}

// Members of the stored record that were present but unreadable: the stored text is kept aside
// (as for an unreadable record) and those members take a new player's values; the others stay.
void RepairUnreadableMembers(PlayerData& p, engine::PreferenceStore& store,
                             const std::vector<std::string>& members) {
    std::string names;
    for (const auto& m : members)
        names += (names.empty() ? "" : ", ") + m;
    if (!KeepStoredRecord(store, "has members that could not be read (" + names +
                                     "); they start again from a new player's values"))
        S().saveBlocked = true;
    // A new player's value, not the empty field: level 1 rather than a level 0 that does not
    // exist, the first-launch coins, items and full lives.
    PlayerData fresh;
    FirstLaunchValues(fresh);
    const nlohmann::ordered_json freshValues = fresh.ToJsonValue();
    nlohmann::ordered_json patch = nlohmann::ordered_json::object();
    for (const auto& m : members)
        patch[m] = freshValues.at(m);
    p.ReadJson(patch);
}

}  // namespace

bool SaveManager::SavePlayerData() {
    if (!playerData) {
        std::cerr << "pellix: no player record to save\n";
        return false;
    }
    if (S().saveBlocked) {
        std::cerr << "pellix: player record not saved (the unreadable stored record is kept)\n";
        return false;
    }
    if (!engine::Preferences::Get().SetString(kPlayerDataKey, playerData->ToJson())) {
        std::cerr << "pellix: the player record could not be saved; the previous save is kept\n";
        return false;
    }
    return true;
}

bool SaveManager::SavePlayerDataWith(const std::vector<engine::PreferenceChange>& changes) {
    if (!playerData) {
        std::cerr << "pellix: no player record to save\n";
        return false;
    }
    if (S().saveBlocked) {
        std::cerr << "pellix: player record not saved (the unreadable stored record is kept)\n";
        return false;
    }
    std::vector<engine::PreferenceChange> all;
    all.reserve(changes.size() + 1);
    all.push_back(engine::PreferenceChange::String(kPlayerDataKey, playerData->ToJson()));
    all.insert(all.end(), changes.begin(), changes.end());
    if (!engine::Preferences::Get().Apply(all)) {
        std::cerr << "pellix: the player record could not be saved; the previous save is kept\n";
        return false;
    }
    return true;
}

void SaveManager::LoadPlayerData() {
    if (playerData) return;
    playerData.emplace();
    PlayerData& p = *playerData;
    auto& store = engine::Preferences::Get();

    if (store.HasKey(kPlayerDataKey)) {
        PlayerData::ReadReport report;
        if (p.ReadJsonText(store.GetString(kPlayerDataKey), &report)) {
            if (!report.unreadable.empty()) RepairUnreadableMembers(p, store, report.unreadable);
            // Records from before lives existed have neither lives member; give them full lives
            // and the item counts introduced with them. A record that has them keeps its items:
            // a refill clock at 0 is what every new player's first save holds.
            if (report.IsAbsent("lives") && report.IsAbsent("lifeTimestamp")) {
                p.bonus3 = 3;
                p.booster1 = 3;
                p.booster2 = 3;
                p.lives = SaveManager::MaxLives();
            }
            const size_t events = p.leTypes.size();
            if (p.leDates.size() != events || p.leClaimed.size() != events ||
                p.leCollected.size() != events || p.leShown.size() != events) {
                p.leTypes.clear();
                p.leDates.clear();
                p.leCollected.clear();
                p.leClaimed.clear();
                p.leShown.clear();
            }
            if (p.tmpImpOfferEnds.size() != p.tmpImpOfferIds.size()) {
                p.tmpImpOfferEnds.clear();
                p.tmpImpOfferIds.clear();
            }
            CheckPotentialLostLife();
            // The repaired record replaces the stored one now that its text is kept.
            if (!report.unreadable.empty()) SavePlayerData();
            return;
        }
        if (!KeepStoredRecord(store, "could not be read; a new record is started"))
            S().saveBlocked = true;
        p = PlayerData{};
    }

    FirstLaunchValues(p);
    SavePlayerData();
}

void SaveManager::CheckPotentialLostLife() {
    if (!playerData) return;
    PlayerData& p = *playerData;
    if (p.levelGivenUp < p.level) return;
    p.levelGivenUp = 0;
    p.lives = std::max(p.lives - 1, 0);
    p.difficulty = std::max(p.difficulty - 2, 0);
    SavePlayerData();
}

int32_t SaveManager::GetTimestamp() {
    return static_cast<int32_t>(engine::Clock::Current().UtcNowSeconds());
}

int32_t SaveManager::LocalDayOfYear() {
    return engine::Clock::Current().LocalNow().dayOfYear;
}

bool SaveManager::DailyGiftAvailable() {
    if (!playerData) return false;
    return playerData->level >= Settings().minLevelBooster &&
           LocalDayOfYear() != playerData->lastDaily;
}

void SaveManager::SetDailyGiftDay() {
    if (playerData) playerData->lastDaily = LocalDayOfYear();
}

void SaveManager::AddPurchase(std::string_view productId) {
    if (!playerData) return;
    auto& list = playerData->purchases;
    if (std::find(list.begin(), list.end(), productId) == list.end()) list.emplace_back(productId);
}

void SaveManager::AddCoins(int64_t amount) {
    if (!playerData) return;
    playerData->coins = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(playerData->coins) +
                                std::clamp<int64_t>(amount, -kCoinsTop, kCoinsTop),
                            0, kCoinsTop));
}

bool SaveManager::SpendCoins(int32_t price) {
    if (!playerData || price < 0 || playerData->coins < price) return false;
    playerData->coins -= price;
    return true;
}

int32_t SaveManager::GetDuplicateLevel() {
    int32_t level = playerData ? playerData->level : 1;
    int32_t size = rules ? static_cast<int32_t>(rules->levels.size()) : 0;
    return GetDuplicateLevel(level, size);
}

int32_t SaveManager::GetDuplicateLevel(int32_t level, int32_t tableSize) {
    if (tableSize <= 0) return 0;
    // A level below 1 only comes from a damaged record; it plays the first level.
    const int64_t n = std::max<int64_t>(level, 1);
    if (tableSize > 100) return static_cast<int32_t>(100 + (n - 100) % (tableSize - 100));
    // A short table (a test build, or a level table cut short by a broken file) has no levels
    // from 100 on to repeat: the whole table repeats instead.
    return static_cast<int32_t>((n - 1) % tableSize + 1);
}

int32_t SaveManager::RecordNumberFor(int32_t level, int32_t tableSize) {
    if (tableSize <= 0) return 0;
    const int32_t n = std::max(level, 1);
    if (n < tableSize) return n;
    return GetDuplicateLevel(n, tableSize);
}

LevelData* SaveManager::LevelRecordFor(int32_t level) {
    if (!rules) return nullptr;
    auto& levels = rules->levels;
    int32_t record = RecordNumberFor(level, static_cast<int32_t>(levels.size()));
    return record > 0 ? &levels[record - 1] : nullptr;
}

int32_t SaveManager::MaxLives() {
    if (!rules)
        std::cerr << "pellix: no game settings installed; using " << Settings().maxLives
                  << " lives\n";
    return Settings().maxLives;
}

int32_t SaveManager::SecondsPerLife() {
    // A zero interval would divide by zero in the refill rule.
    return std::max(Settings().refillLivesMinutes, 1) * 60;
}

int64_t SaveManager::ApplyLifeRefill() {
    if (!playerData) return 0;
    PlayerData& p = *playerData;
    const int64_t interval = SecondsPerLife();
    const int64_t elapsed = static_cast<int64_t>(GetTimestamp()) - p.lifeTimestamp;
    const int64_t k = static_cast<int64_t>(
        std::floor(static_cast<double>(elapsed) / static_cast<double>(interval)));
    if (k <= 0) return k;
    const int64_t maxLives = MaxLives();
    const int64_t lives = static_cast<int64_t>(p.lives) + k;
    if (lives < maxLives) {
        p.lives = static_cast<int32_t>(lives);
        p.lifeTimestamp = ClampToInt32(p.lifeTimestamp + k * interval);
    } else {
        p.lives = static_cast<int32_t>(maxLives);
    }
    return k;
}

int32_t SaveManager::SecondsToNextLife() {
    const int64_t interval = SecondsPerLife();
    if (!playerData) return static_cast<int32_t>(interval);
    const int64_t elapsed = static_cast<int64_t>(GetTimestamp()) - playerData->lifeTimestamp;
    // Truncating remainder: a clock set back before the interval start gives more than one
    // interval, never a negative time.
    return static_cast<int32_t>(interval - elapsed % interval);
}

bool SaveManager::AddRefilledLife() {
    if (!playerData) return false;
    PlayerData& p = *playerData;
    const int32_t maxLives = MaxLives();
    const bool full = p.lives >= maxLives - 1;
    if (full) {
        p.lives = maxLives;
    } else {
        p.lives += 1;
        p.lifeTimestamp = GetTimestamp();
    }
    SavePlayerData();
    return full;
}

void SaveManager::LoseLife() {
    if (!playerData) return;
    PlayerData& p = *playerData;
    p.leftDuringLastLevel = false;
    p.levelGivenUp = 0;
    if (!HasInfiniteLife()) {
        // The refill clock starts with the first life lost from full.
        if (p.lives == MaxLives()) p.lifeTimestamp = GetTimestamp();
        p.lives = std::max(p.lives - 1, 0);
    }
    SavePlayerData();
}

void SaveManager::LosePotentialLife() {
    if (!playerData) return;
    PlayerData& p = *playerData;
    // The board also hears focus losses after its level has ended (win or lose popup showing).
    // A level that was won or already paid for by LoseLife is no longer in progress: marking it
    // would charge a life at the next launch for a win, or a second life for the same loss.
    if (!p.leftDuringLastLevel) return;
    if (HasInfiniteLife()) {
        p.levelGivenUp = 0;
    } else {
        p.levelGivenUp = p.level;
        if (p.lives == MaxLives()) p.lifeTimestamp = GetTimestamp();
    }
    SavePlayerData();
}

void SaveManager::CheckIfIndeedNoLife() {
    if (ApplyLifeRefill() > 0) SavePlayerData();
}

bool SaveManager::HasInfiniteLife() {
    return playerData && GetTimestamp() < playerData->infLifeEndTimestamp;
}

void SaveManager::SetInfiniteLife(int32_t minutes) {
    if (!playerData) return;
    ExtendInfiniteLife(minutes);
    SavePlayerData();
}

void SaveManager::ExtendInfiniteLife(int32_t minutes) {
    if (!playerData) return;
    PlayerData& p = *playerData;
    const int64_t now = GetTimestamp();
    const int64_t end = p.infLifeEndTimestamp;
    // A running period is extended; a new one starts after a short grace.
    const int64_t from = now < end ? end : now + 55;
    p.infLifeEndTimestamp = ClampToInt32(static_cast<int64_t>(minutes) * 60 + from);
}

int32_t SaveManager::SecondsLeftInfiniteLife() {
    if (!playerData) return 0;
    const int64_t left = static_cast<int64_t>(playerData->infLifeEndTimestamp) - GetTimestamp();
    return ClampToInt32(std::max<int64_t>(left, 0));
}

void SaveManager::ResetForTests() {
    playerData.reset();
    S() = State{};
}

}  // namespace pellix
