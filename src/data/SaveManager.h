#pragma once
// The process-wide player record and the small operations around it. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/LevelData.h"
#include "data/PlayerData.h"
#include "data/SaveRules.h"
#include "engine/io/PreferenceStore.h"

namespace pellix {

class SaveManager {
public:
    static constexpr const char* kPlayerDataKey = "playerdata";
    // Where an unreadable "playerdata" text is kept before a new record replaces it.
    static constexpr const char* kUnreadableKey = "playerdata_unreadable";

    // The one record of the process; absent until the first LoadPlayerData.
    static inline std::optional<PlayerData> playerData;
    // The level table and lives rules of the settings in use (not owned; installed with the
    // settings, StaticData::InstallGameSettings). Without them the built-in rules apply.
    static inline SaveRules* rules = nullptr;

    // Stores playerData under "playerdata". False (and a console line) when there is no record or
    // the store refused the write; the previously stored text is then still in place.
    static bool SavePlayerData();
    // Saves the record together with `changes` to other keys in one store transaction: all of it
    // lands or none (a grant and the bookkeeping that makes it happen once). False when refused;
    // the stored record and the other keys are then unchanged.
    static bool SavePlayerDataWith(const std::vector<engine::PreferenceChange>& changes);
    // Creates or loads the record, once per process. Needs the rules for the first-launch lives.
    static void LoadPlayerData();
    // A level left in the background by a closed app costs a life and two difficulty grades.
    static void CheckPotentialLostLife();

    // Whole seconds since 1970-01-01 UTC, truncated to 32 bits (engine::Clock, so tests and
    // headless runs control it).
    static int32_t GetTimestamp();
    // Today's local day of the year, 1..366.
    static int32_t LocalDayOfYear();
    static bool DailyGiftAvailable();
    static void SetDailyGiftDay();                        // no save of its own
    static void AddPurchase(std::string_view productId);  // no save of its own
    // Coins in or out, never wrapping: the balance stops at the top of its range and never goes
    // below 0. No save of their own. SpendCoins takes nothing and answers false when the balance
    // is short of `price` or the price is negative (paying must never add coins).
    static void AddCoins(int64_t amount);
    static bool SpendCoins(int32_t price);

    // The level number whose record is played once playerData->level has passed the table.
    static int32_t GetDuplicateLevel();
    // The same rule for any level number and table size.
    static int32_t GetDuplicateLevel(int32_t level, int32_t tableSize);
    // The record number (1-based) played on level `level` with a table of `tableSize` records;
    // 0 when the table is empty.
    static int32_t RecordNumberFor(int32_t level, int32_t tableSize);
    // The record of the rules' level table played on level `level`; null without rules or
    // levels.
    static LevelData* LevelRecordFor(int32_t level);

    // --- Lives ---
    // Lives come back one per refill interval of wall-clock time (also while the game is
    // closed); the interval that is running started at playerData->lifeTimestamp, which only
    // means something while lives are below the maximum. During infinite lives
    // (now < infLifeEndTimestamp) nothing is consumed. All of these do nothing (or answer
    // false / 0) before the record is loaded.

    // Life capacity of the settings in use.
    static int32_t MaxLives();
    // Seconds per refilled life (refillLivesMinutes x 60; a setting below 1 minute counts as 1).
    static int32_t SecondsPerLife();
    // Adds the lives whole refill intervals since lifeTimestamp have earned, capped at the
    // maximum; while still below it the interval start moves forward by those intervals. Returns
    // the number of whole intervals elapsed (0 or less when none, also for a clock set back
    // before lifeTimestamp). Does not save.
    static int64_t ApplyLifeRefill();
    // Seconds until the running interval ends. More than one interval when the clock was set
    // back before lifeTimestamp.
    static int32_t SecondsToNextLife();
    // A life counted down on screen has arrived: one more life, saved; the next interval starts
    // now. True when lives are now full (the interval no longer runs).
    static bool AddRefilledLife();

    // A lost level (the lose popup): clears the level-in-progress marks and, outside infinite
    // lives, takes one life (starting the refill clock when lives were full). Saves.
    static void LoseLife();
    // The app lost focus or was paused on the board: marks the level as given up so that a
    // process ended in the background costs the life at the next launch. Takes nothing now.
    static void LosePotentialLife();
    // The lose popup's retry with no life left: lets the refill clock catch up; saves when lives
    // arrived.
    static void CheckIfIndeedNoLife();
    static bool HasInfiniteLife();
    // Extends a running infinite-life period by `minutes`, or starts one that ends `minutes`
    // after a 55-second grace from now. Saves.
    static void SetInfiniteLife(int32_t minutes);
    // The same without a save of its own (a grant saved together with its bookkeeping).
    static void ExtendInfiniteLife(int32_t minutes);
    static int32_t SecondsLeftInfiniteLife();

    // Tests: forget the record (and a save blocked by an unreadable stored record).
    static void ResetForTests();
};

}  // namespace pellix
