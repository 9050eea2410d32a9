// The kind table is the only place a kind's columns are given: the rows the board relies on must
// be complete and agree with each other.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/BallKinds.h"
#include "boardview/LastChanceManager.h"

namespace pellix {
namespace {

// Checks the kind table from three sides: the kinds that can be drawn must match those with a
// level weight, lookups by kind must reach the right row or a plain one, and achievement rows must
// keep a fixed order. The tests share no state and need no board. They go through KindOf,
// KindTermText and AllBallKinds, and the last one fills a GameData through the member pointers
// held in the rows.
TEST(BallKinds, EveryTimedBonusKindCanSpawnAndGoOff) {
    // Does two jobs: insert().second turns false on a repeated kind, and the filled set is the
    // reference for the second loop.
    std::set<BallType> seen;
    for (BallType kind : TimedBonusDrawOrder()) {
        const BallKind& row = KindOf(kind);
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_TRUE(seen.insert(kind).second) << "a kind drawn twice";
        EXPECT_NE(row.weight, nullptr) << "no level weight";
        EXPECT_NE(row.effect, nullptr) << "no effect";
        EXPECT_NE(row.counter, nullptr) << "not counted";
        EXPECT_NE(row.marker, nullptr) << "no marker art";
        EXPECT_NE(row.name, nullptr) << "not in the achievements";
    }
    // A kind with a level weight that is never drawn would silently lose the designer's weight.
    for (const BallKind& row : AllBallKinds()) {
        // The loop above proves that drawn kinds have a weight, and this one proves the converse,
        // so a new kind needs both or neither.
        if (row.weight != nullptr) {
            EXPECT_TRUE(seen.count(row.type)) << static_cast<int>(row.type);
        }
    }
}

TEST(BallKinds, RowsAreFoundByKindAndUnknownValuesArePlain) {
    EXPECT_EQ(KindOf(BallType::Reverse).type, BallType::Reverse);
    EXPECT_EQ(KindOf(BallType::Butterfly).type, BallType::Butterfly);
    // Three past the count lies outside the enum's range, so KindOf must fall back to a row with
    // no effect, marker or counter instead of indexing by the value.
    const BallKind& unknown = KindOf(static_cast<BallType>(kBallTypeCount + 3));
    EXPECT_EQ(unknown.effect, nullptr);
    EXPECT_EQ(unknown.marker, nullptr);
    EXPECT_EQ(unknown.counter, nullptr);
    EXPECT_EQ(KindTermText(static_cast<BallType>(kBallTypeCount + 3)), nullptr);
    for (const BallKind& row : AllBallKinds()) {
        const std::string* text = KindTermText(row.type);
        if (row.termName == nullptr) {
            EXPECT_EQ(text, nullptr);
        } else {
            // An ASSERT, because the next line dereferences text.
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(*text, row.termName);
        }
        EXPECT_FALSE(row.term != nullptr && row.termName != nullptr)
            << "one term per kind: " << static_cast<int>(row.type);
    }
}

TEST(BallKinds, AchievementRowsKeepTheirListedOrder) {
    GameData d;
    for (const BallKind& row : AllBallKinds()) {
        // Gives each kind its own non-zero count, so a row wired to another kind's counter shows
        // the wrong number further down.
        if (row.counter != nullptr) d.*row.counter = 1 + static_cast<int>(row.type);
    }
    d.chainX8 = 40;
    d.comboX5 = 50;
    d.colorDestroyed = {1, 1, 1, 1, 1, 1};
    std::vector<std::string> names;
    // The predicate accepts whatever name it is asked about, so it holds no row back from the
    // list.
    for (const AchievementRow& r : AchievementRows(d, [](std::string_view) { return true; }))
        names.push_back(r.eventType);
    const std::vector<std::string> expected = {
        "Arrow",      "Bomb",    "Chains",        "ChainX8",       "ComboX5",
        "Fireball",   "Freeze",  "Questions",     "Rainbow",       "Reverse",
        "Slow",       "Blue",    "Red",           "Purple",        "Orange",
        "Green",      "Yellow",  "FinishXLevels", "VictoryInARow", "ThreeStarsInARow",
        "ThreeStars", "FirstTry"};
    EXPECT_EQ(names, expected);
    // Each count is its own kind's counter.
    for (const AchievementRow& r : AchievementRows(d, [](std::string_view) { return true; })) {
        if (r.eventType == "Reverse") {
            EXPECT_EQ(r.count, 1 + static_cast<int>(BallType::Reverse));
        } else if (r.eventType == "Chains") {
            EXPECT_EQ(r.count, 1 + static_cast<int>(BallType::Chain));
        }
    }
}

}  // namespace
}  // namespace pellix
