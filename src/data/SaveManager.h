#pragma once
// The process-wide player record and the small operations around it. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/LevelData.h"
#include "data/PlayerData.h"

namespace pellix {

class SaveManager {
public:
    static constexpr const char* kPlayerDataKey = "playerdata";
    // Where an unreadable "playerdata" text is kept before a new record replaces it.
    static constexpr const char* kUnreadableKey = "playerdata_unreadable";

    // The one record of the process; absent until the first LoadPlayerData.
    static inline std::optional<PlayerData> playerData;

    // Stores playerData under "playerdata". False (and a console line) when there is no record or
    // the store refused the write; the previously stored text is then still in place.
    static bool SavePlayerData();
    // Creates or loads the record, once per process. Needs StaticData::gameSettings for the
    // first-launch lives.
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

    // The level number whose record is played once playerData->level has passed the table.
    static int32_t GetDuplicateLevel();
    // The same rule for any level number and table size.
    static int32_t GetDuplicateLevel(int32_t level, int32_t tableSize);
    // The record number (1-based) played on level `level` with a table of `tableSize` records;
    // 0 when the table is empty.
    static int32_t RecordNumberFor(int32_t level, int32_t tableSize);
    // The record of StaticData::gameSettings played on level `level`; null without settings or
    // levels.
    static LevelData* LevelRecordFor(int32_t level);

    // Tests: forget the record (and a save blocked by an unreadable stored record).
    static void ResetForTests();
};

}  // namespace pellix
