// The level table in data/levels as the game loads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "data/SaveManager.h"
#include "editor/CrossingSearch.h"
#include "levelgen/Checks.h"
#include "levelgen/Plan.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace {

using namespace pellix;
using namespace pellix::levelgen;

// Loads the level table once for the whole suite and shares it between the tests through the
// static pointers. Tests must therefore leave the records as they are and work on a copy when they
// need to change one.
class ShippedLevels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        settings = new GameSettings;
        load =
            new DataLoadResult(DesignerData::LoadGameSettings(DesignerData::DataDir(), *settings));
    }
    static void TearDownTestSuite() {
        delete settings;
        delete load;
        settings = nullptr;
        load = nullptr;
    }
    void SetUp() override {
        // Runs before each test. The load problems are reported as non-fatal failures first, so
        // all of them are printed before the assertions below stop the test.
        for (const auto& p : load->problems)
            ADD_FAILURE() << p;
        ASSERT_TRUE(load->ok);
        // The tests index fixed positions, such as the first ten records and those from 100 on, so
        // a shorter table has to stop them here.
        ASSERT_GE(settings->levels.size(), 150u);
    }
    const std::vector<LevelData>& Levels() const { return settings->levels; }

    static inline GameSettings* settings = nullptr;
    static inline DataLoadResult* load = nullptr;
};

// The position in this array serves as the bonus kind in the tests below, whose seen arrays have
// the same seven slots; a new kind has to be added to both.
std::array<int32_t, 7> Weights(const LevelData& l) {
    return {l.reverseBonusChance, l.bombBonusChance,     l.slowBonusChance, l.freezeBonusChance,
            l.rainbowBonusChance, l.fireBallBonusChance, l.arrowBonusChance};
}

TEST_F(ShippedLevels, EveryRecordKeepsTheRulesOfTheLevelFormat) {
    for (size_t i = 0; i < Levels().size(); ++i) {
        const LevelData& l = Levels()[i];
        const int number = static_cast<int>(i) + 1;
        SCOPED_TRACE(::testing::Message() << "level " << number);
        // The argument is true only for the butterfly tutorial's record; numbers are 1-based, so
        // record 1 is index 0.
        EXPECT_TRUE(l.BuildProblems(number == settings->levelOfTutorialButterly).empty());
        ASSERT_TRUE(l.pathCount == 1 || l.pathCount == 2);
        for (const auto* track : {&l.path1, &l.path2}) {
            if (track == &l.path2 && l.pathCount == 1) {
                EXPECT_TRUE(l.path2.empty());
                continue;
            }
            EXPECT_GE(track->size(), 4u);
            // A track is one starting anchor plus three points for each curve segment, so valid
            // sizes are 4, 7, 10 and so on; 6 points would leave a segment incomplete.
            EXPECT_EQ((track->size() - 1) % 3, 0u);
        }
        EXPECT_EQ(l.crosses1.size() % 2, 0u);
        EXPECT_EQ(l.crosses2.size() % 2, 0u);
        if (l.pathCount == 1) {
            EXPECT_TRUE(l.crosses2.empty());
        }
        EXPECT_TRUE(l.shooterCount == 1 || l.shooterCount == 2);
        if (l.shooterIsSlider) {
            EXPECT_EQ(l.shooterCount, 1);
            EXPECT_GT(l.sliderShooterLength, 0.0f);
        }
        EXPECT_GE(l.colorCount, 3);
        EXPECT_LE(l.colorCount, 6);
        EXPECT_GE(l.minConsecutive, 1);
        EXPECT_LE(l.minConsecutive, l.maxConsecutive);
        // Read together, the three checks demand 0.05 <= fast <= normal <= 1, so the fast
        // percentage may equal the normal one but not exceed it.
        EXPECT_GE(l.fastSpeedPercent, 0.05f);
        EXPECT_LE(l.fastSpeedPercent, l.normalSpeedPercent);
        EXPECT_LE(l.normalSpeedPercent, 1.0f);
        // An empty range stands for a level without bonus balls. Otherwise it holds a minimum and
        // a maximum, and at least one kind needs a positive weight so that there is something to
        // pick.
        if (!l.bonusFrequencyRange.empty()) {
            ASSERT_EQ(l.bonusFrequencyRange.size(), 2u);
            EXPECT_GT(l.bonusFrequencyRange[0], 0.0f);
            EXPECT_LE(l.bonusFrequencyRange[0], l.bonusFrequencyRange[1]);
            const auto w = Weights(l);
            EXPECT_GT(std::count_if(w.begin(), w.end(), [](int32_t v) { return v > 0; }), 0);
            EXPECT_GE(l.maxSimultaneousBonus, 1);
        }
        for (int32_t v : Weights(l))
            EXPECT_GE(v, 0);
        EXPECT_GE(l.chainBallPercent, 0);
        EXPECT_GE(l.questionBallPercent, 0);
        // The two shares are limited by their sum: 60 and 40 pass, 60 and 41 fail.
        EXPECT_LE(l.chainBallPercent + l.questionBallPercent, 100);
        EXPECT_GE(l.gameModeId, 0);
        EXPECT_LE(l.gameModeId, 2);
        if (l.gameModeId == 1) {
            // Every listed butterfly is reachable, so the target the board counts is the list.
            ASSERT_FALSE(l.butterflyIndexes.empty());
            // The order is checked first because the next two lines take the front as the smallest
            // index and the back as the largest. Indexes count from 1, so the last ball is
            // ballsCount itself.
            EXPECT_TRUE(std::is_sorted(l.butterflyIndexes.begin(), l.butterflyIndexes.end()));
            EXPECT_GE(l.butterflyIndexes.front(), 1);
            EXPECT_LE(l.butterflyIndexes.back(), l.ballsCount);
        } else {
            EXPECT_TRUE(l.butterflyIndexes.empty());
        }
        if (l.gameModeId == 2) {
            EXPECT_GT(l.secondsTimer, 0);
        }
        EXPECT_GE(l.bacgrkoundId, 0);
        EXPECT_LE(l.bacgrkoundId, 3);
    }
}

// Framing, spacing, shooter room and crossings, checked on the board's own vertex paths, for the
// bars the levels were designed with and for equal bars.
TEST_F(ShippedLevels, EveryBoardFitsThePhoneAndItsCrossingsAreTheSearchResult) {
    ScreenSetup equalBars;
    equalBars.B = 150.0f;
    for (size_t i = 0; i < Levels().size(); ++i) {
        const LevelData& l = Levels()[i];
        SCOPED_TRACE(::testing::Message() << "level " << i + 1);
        const GeometryReport rep = CheckGeometry(l);
        for (const auto& p : rep.problems)
            ADD_FAILURE() << p;
        EXPECT_TRUE(TracksInsideBand(rep.framing));
        // Only the framing is tested for equal bars; the list of geometry problems is read from
        // the default screen's report above.
        EXPECT_TRUE(TracksInsideBand(CheckGeometry(l, {}, equalBars).framing));

        // The search result is stored into a copy, so the shared table keeps its shipped crossings
        // for the comparison. The sizes are asserted first because the loops below index both
        // lists together.
        LevelData again = l;
        PellixEditor::StoreCrossings(PellixEditor::CheckCrossedPoints(l), again);
        ASSERT_EQ(again.crosses1.size(), l.crosses1.size());
        ASSERT_EQ(again.crosses2.size(), l.crosses2.size());
        for (size_t k = 0; k < l.crosses1.size(); ++k)
            EXPECT_NEAR(again.crosses1[k], l.crosses1[k], 1e-4f) << k;
        for (size_t k = 0; k < l.crosses2.size(); ++k)
            EXPECT_NEAR(again.crosses2[k], l.crosses2[k], 1e-4f) << k;
    }
}

TEST_F(ShippedLevels, LevelsPastTheTablePlayTheCycleFromRecord100) {
    StaticData::InstallGameSettings(settings);
    const int32_t L = static_cast<int32_t>(Levels().size());
    // Turns the returned pointer back into a 1-based record number by its offset in the table,
    // which requires it to point into settings->levels; null becomes -1.
    auto record = [&](int32_t level) {
        LevelData* r = SaveManager::LevelRecordFor(level);
        return r == nullptr ? -1 : static_cast<int32_t>(r - settings->levels.data()) + 1;
    };
    // The cycle runs over records 100 to L - 1, which makes it L - 100 long, and level L already
    // wraps. With L = 150, level 149 plays record 149, 150 plays 100, 151 plays 101, 199 plays 149
    // and 200 plays 100 again.
    EXPECT_EQ(record(L - 1), L - 1);
    EXPECT_EQ(record(L), 100);
    EXPECT_EQ(record(L + 1), 101);
    EXPECT_EQ(record(2 * L - 101), L - 1);
    EXPECT_EQ(record(2 * L - 100), 100);
    std::set<int32_t> played;
    // Three full rounds must yield each cycled record and no other: for L = 150, levels 150 to 299
    // give 50 distinct records, from 100 to 149.
    for (int32_t level = L; level < L + 3 * (L - 100); ++level)
        played.insert(record(level));
    EXPECT_EQ(played.size(), static_cast<size_t>(L - 100));
    EXPECT_EQ(*played.begin(), 100);
    EXPECT_EQ(*played.rbegin(), L - 1);
    // The checks above are non-fatal, so a mismatch there still lets the test reach this reset.
    StaticData::ResetForTests();
}

// Records 100 on are played again and again, so none of them may introduce or teach anything:
// every bonus kind, chained and question balls and each mode were met before level 100, and the
// butterfly tutorial lies before them.
TEST_F(ShippedLevels, CycledRecordsHoldNothingNew) {
    ASSERT_LT(settings->levelOfTutorialButterly, kFirstCycledLevel);
    std::array<bool, 7> seen{};
    bool chained = false, question = false, twoTracks = false;
    std::set<int32_t> modes;
    // Gathers what the records before the first cycled one contain: with that at 100, indexes 0 to
    // 98.
    for (size_t i = 0; i + 1 < static_cast<size_t>(kFirstCycledLevel); ++i) {
        const auto w = Weights(Levels()[i]);
        for (size_t k = 0; k < w.size(); ++k)
            seen[k] = seen[k] || w[k] > 0;
        chained = chained || Levels()[i].chainBallPercent > 0;
        question = question || Levels()[i].questionBallPercent > 0;
        twoTracks = twoTracks || Levels()[i].pathCount == 2;
        modes.insert(Levels()[i].gameModeId);
    }
    // Starts at the index of the first cycled record and goes to the end of the table, so the last
    // record is held to the same rule.
    for (size_t i = kFirstCycledLevel - 1; i < Levels().size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "level " << i + 1);
        const LevelData& l = Levels()[i];
        const auto w = Weights(l);
        for (size_t k = 0; k < w.size(); ++k)
            if (w[k] > 0) {
                EXPECT_TRUE(seen[k]) << "bonus kind " << k;
            }
        if (l.chainBallPercent > 0) {
            EXPECT_TRUE(chained);
        }
        if (l.questionBallPercent > 0) {
            EXPECT_TRUE(question);
        }
        if (l.pathCount == 2) {
            EXPECT_TRUE(twoTracks);
        }
        EXPECT_TRUE(modes.count(l.gameModeId));
        // Not a single-kind showcase either.
        if (!l.bonusFrequencyRange.empty()) {
            // At least two kinds must have a positive weight, while the format test is content
            // with one.
            EXPECT_GT(std::count_if(w.begin(), w.end(), [](int32_t v) { return v > 0; }), 1);
        }
    }
}

TEST_F(ShippedLevels, ProgressionIntroducesOneThingAtATime) {
    const auto& levels = Levels();
    const int tutorial = settings->levelOfTutorialButterly;
    const LevelData& tuto = levels[static_cast<size_t>(tutorial - 1)];
    EXPECT_EQ(tuto.gameModeId, 1);
    EXPECT_FALSE(tuto.butterflyIndexes.empty());
    for (int i = 0; i < tutorial - 1; ++i) {
        EXPECT_NE(levels[static_cast<size_t>(i)].gameModeId, 1);
    }

    // Each bonus kind first shows up on a level where it is the only kind.
    std::array<bool, 7> seen{};
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto w = Weights(levels[i]);
        int fresh = 0, kinds = 0;
        for (size_t k = 0; k < w.size(); ++k) {
            if (w[k] <= 0) continue;
            ++kinds;
            // The comma joins both actions under the if, so a kind counts as fresh only on the
            // first level that has it. A level bringing one new kind beside a known one has fresh
            // = 1 and kinds = 2, and fails below.
            if (!seen[k]) ++fresh, seen[k] = true;
        }
        if (fresh > 0) {
            EXPECT_EQ(kinds, 1) << "level " << i + 1;
        }
    }
    // Without this, a kind that no level uses would pass the loop unnoticed.
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));

    // Colours grow from three to six; the first levels have no bonus balls.
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(levels[i].colorCount, 3) << i + 1;
    }
    EXPECT_TRUE(levels[0].bonusFrequencyRange.empty());
    int maxColours = 0;
    for (const auto& l : levels)
        maxColours = std::max(maxColours, l.colorCount);
    EXPECT_EQ(maxColours, 6);
    EXPECT_GT(levels.back().ballsCount, levels.front().ballsCount);

    // Every mode, both track counts, all three shooter kinds and all four themes appear.
    std::set<int> modes, tracks, themes, shooters;
    for (const auto& l : levels) {
        modes.insert(l.gameModeId);
        tracks.insert(l.pathCount);
        themes.insert(l.bacgrkoundId);
        // Sliders are filed under 0 because they also have a shooterCount of 1 and would otherwise
        // merge with the single fixed shooter; the three kinds become 0, 1 and 2.
        shooters.insert(l.shooterIsSlider ? 0 : l.shooterCount);
    }
    // The sizes are exact, so a missing value and an unexpected extra one both fail.
    EXPECT_EQ(modes.size(), 3u);
    EXPECT_EQ(tracks.size(), 2u);
    EXPECT_EQ(themes.size(), 4u);
    EXPECT_EQ(shooters.size(), 3u);
}

}  // namespace
