/*
 * Checks the DesignerData loaders on the shipped data and on small, deliberately broken tables
 * written to a temporary folder. A load fills the caller's settings and returns an ok flag with a
 * list of problem lines, and the tests compare both sides. Two rules run through the cases. A bad
 * member of the settings or of a chest segment falls back to its default while its neighbours are
 * still read. A bad level file ends the table just before it, yet later files are still examined
 * and reported.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "data/RecordsFixture.h"
#include "settings/DesignerData.h"

namespace pellix::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A data folder for one test, with an empty `levels` folder inside, deleted when the object goes
// out of scope.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        // The random number keeps test processes that run side by side from writing into the same
        // folder.
        path_ = fs::temp_directory_path() / ("pellix-data-test-" + std::to_string(rd()));
        fs::create_directories(path_ / "levels");
    }
    ~TempFolder() {
        // With an error code, remove_all reports a failure instead of throwing, and a throw from a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    void Write(const std::string& relative, const std::string& text) const {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the loader opens the file. A failed open goes unnoticed here, so the target
        // folder has to exist.
        std::ofstream(path_ / relative) << text;
    }

private:
    fs::path path_;
};

// Builds a small valid level as JSON text. `extra` goes in just before the closing brace, so it
// must start with a comma: LevelText(2, ',"secondsTimer":60') ends in
// "butterflyIndexes":[5],"secondsTimer":60}. Naming a member already present overrides it, because
// the later value is taken.
std::string LevelText(int mode = 0, const char* extra = "") {
    return std::string(R"({"path1":[{"x":0,"y":0},{"x":1,"y":0},{"x":2,"y":0},{"x":3,"y":0}],)") +
           R"("pathCount":1,"shooterCount":1,"ballsCount":40,"colorCount":3,"gameModeId":)" +
           std::to_string(mode) + R"(,"butterflyIndexes":[5])" + extra + "}";
}

// True when one problem line contains `what`; tests match fragments, so the rest of the wording
// may change.
bool Mentions(const DataLoadResult& r, const std::string& what) {
    for (const auto& p : r.problems)
        if (p.find(what) != std::string::npos) return true;
    return false;
}

TEST(ShippedData, EveryFileIsValid) {
    GameSettings settings;
    DataLoadResult r = DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
    for (const auto& p : r.problems)
        ADD_FAILURE() << p;
    EXPECT_TRUE(r.ok);
    EXPECT_GT(settings.levels.size(), 100u);
    EXPECT_GE(settings.refillLivesMinutes, 1);

    // Level numbers start at 1 and the table at index 0. The ASSERT stops the test before the next
    // line could index past the end.
    ASSERT_GE(settings.levels.size(), static_cast<size_t>(settings.levelOfTutorialButterly));
    const LevelData& tutorial = settings.levels[settings.levelOfTutorialButterly - 1];
    EXPECT_EQ(tutorial.gameModeId, 1);
    EXPECT_FALSE(tutorial.butterflyIndexes.empty());

    for (size_t i = 0; i < settings.levels.size(); ++i) {
        const LevelData& l = settings.levels[i];
        SCOPED_TRACE(::testing::Message() << "level " << i + 1);
        EXPECT_GE(l.ballsCount, 30);
        EXPECT_LE(l.ballsCount, 120);
        EXPECT_GE(l.colorCount, 3);
        EXPECT_LE(l.colorCount, 6);
        EXPECT_LE(l.maxConsecutive, 3);
        if (l.gameModeId == 2) {
            EXPECT_GT(l.secondsTimer, 0);
        }
        // A butterfly's index may equal the ball count but not exceed it.
        for (int32_t b : l.butterflyIndexes)
            EXPECT_LE(b, l.ballsCount);
    }

    StarChestSettings chest;
    DataLoadResult c = DesignerData::LoadStarChestSettings(
        DesignerData::DataDir() / "star_chest_settings.json", chest);
    // Listing the problem lines as failures shows which entry is wrong, which a bare flag would
    // not.
    for (const auto& p : c.problems)
        ADD_FAILURE() << p;
    EXPECT_FALSE(chest.segments.empty());
}

TEST_F(RecordsTest, LookupOnTheShippedTable) {
    DataLoadResult r = DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
    ASSERT_TRUE(r.ok);
    const int32_t size = static_cast<int32_t>(settings.levels.size());
    // Going to three times the table size covers numbers well past the end, where levels have to
    // be reused.
    for (int32_t level = 1; level <= 3 * size; ++level) {
        LevelData* record = SaveManager::LevelRecordFor(level);
        ASSERT_NE(record, nullptr) << level;
        // The record points into the table, so its distance from the start gives the level number:
        // index 99 is level 100.
        int32_t number = static_cast<int32_t>(record - settings.levels.data()) + 1;
        // Numbers below the table size map to themselves. From the size upward the result lies
        // between 100 and size - 1, so the last record is not handed out.
        if (level < size)
            EXPECT_EQ(number, level);
        else
            EXPECT_TRUE(number >= 100 && number < size) << level << " -> " << number;
    }
    // The first reused number, equal to the table size, lands on level 100, which is index 99.
    EXPECT_EQ(SaveManager::LevelRecordFor(size), &settings.levels[99]);
}

TEST(LevelTable, BrokenFilesAreNamedAndTheTableStopsBeforeThem) {
    TempFolder dir;
    dir.Write("levels/001.json", LevelText());
    dir.Write("levels/002.json", LevelText(1));  // the butterfly tutorial below
    dir.Write("levels/003.json", LevelText(2, R"(,"secondsTimer":60)"));
    dir.Write("levels/004.json", LevelText(0, R"(,"crosses2":[1,2])"));
    dir.Write("levels/005.json", "{ not json");
    // Valid in itself, but it comes after the break, so it is not added to the table.
    dir.Write("levels/007.json", LevelText());
    dir.Write("levels/notes.txt", "ignored");
    dir.Write("levels/draft.json", LevelText());

    std::vector<LevelData> levels;
    // The 2 is the number of the butterfly tutorial level, which is why 002.json is written in
    // mode 1.
    DataLoadResult r = DesignerData::LoadLevels(dir.path() / "levels", 2, levels);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(levels.size(), 3u);  // 001..003 are valid, 004 breaks a rule
    EXPECT_TRUE(Mentions(r, "levels/004.json: crosses2 must be empty"));
    EXPECT_TRUE(Mentions(r, "levels/005.json: not valid JSON"));
    EXPECT_TRUE(Mentions(r, "level 6 is missing"));
    EXPECT_TRUE(Mentions(r, "levels/draft.json"));
    EXPECT_FALSE(Mentions(r, "notes.txt"));
    // One line each for 004, 005, the absent 006 and draft.json. The text file and the unused 007
    // add none.
    EXPECT_EQ(r.problems.size(), 4u);
}

TEST(LevelTable, RuleProblemsOfEveryFileAreListed) {
    TempFolder dir;
    // The base text already holds "shooterCount":1; this later 0 replaces it.
    dir.Write("levels/001.json", LevelText(0, R"(,"shooterCount":0)"));
    dir.Write("levels/002.json", LevelText(1, R"(,"butterflyIndexes":[])"));
    dir.Write("levels/003.json", LevelText(0, R"(,"crosses1":[1])"));
    dir.Write("levels/004.json", R"({"path1":[{"x":0,"y":0}],"pathCount":1,"shooterCount":1})");
    dir.Write("levels/005.json", LevelText(0, R"(,"ballsCount":"many")"));
    std::vector<LevelData> levels;
    DataLoadResult r = DesignerData::LoadLevels(dir.path() / "levels", 2, levels);
    // The first file already breaks a rule, so no level is kept, but the four files after it are
    // still checked.
    EXPECT_TRUE(levels.empty());
    EXPECT_TRUE(Mentions(r, "levels/001.json: shooterCount is 0"));
    EXPECT_TRUE(Mentions(r, "levels/002.json: the butterfly tutorial level lists no butterfly"));
    EXPECT_TRUE(Mentions(r, "levels/003.json: crosses1 has an odd length"));
    EXPECT_TRUE(Mentions(r, "levels/004.json: path1 has 1 points"));
    EXPECT_TRUE(Mentions(r, "levels/005.json: member \"ballsCount\""));
}

TEST(LevelTable, MissingFolderAndSettingsFileAreReportedNotFatal) {
    TempFolder dir;
    // TempFolder creates this folder itself, so it has to be removed to test its absence.
    fs::remove_all(dir.path() / "levels");
    GameSettings settings;
    // A value that differs from the default, to show that a missing settings file leaves the
    // caller's object untouched.
    settings.maxLives = 9;
    DataLoadResult r = DesignerData::LoadGameSettings(dir.path(), settings);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(Mentions(r, "game_settings.json: missing"));
    EXPECT_TRUE(Mentions(r, "no level files"));
    EXPECT_EQ(settings.maxLives, 9);
    EXPECT_TRUE(settings.levels.empty());
}

TEST(LevelTable, SettingsMembersOfTheWrongTypeOrRangeKeepTheirValue) {
    TempFolder dir;
    dir.Write(
        "game_settings.json",
        R"({"maxLives":8,"refillLivesMinutes":0,"priceLifeRefill":"cheap","tntBlastSize":2.5,)"
        R"("levelOfTutorialButterly":1})");
    dir.Write("levels/001.json", LevelText(1));
    GameSettings settings;
    DataLoadResult r = DesignerData::LoadGameSettings(dir.path(), settings);
    EXPECT_EQ(settings.maxLives, 8);
    // 20 and 100 are the built-in defaults, kept in place of the out-of-range 0 and the text
    // "cheap".
    EXPECT_EQ(settings.refillLivesMinutes, 20);
    EXPECT_EQ(settings.priceLifeRefill, 100);
    // 2.5 has an exact binary form, so plain equality works on the float.
    EXPECT_EQ(settings.tntBlastSize, 2.5f);
    EXPECT_EQ(settings.levels.size(), 1u);
    EXPECT_TRUE(Mentions(r, "\"refillLivesMinutes\" is 0; it must be a number from 1 to 10080"));
    EXPECT_TRUE(Mentions(r, "\"priceLifeRefill\""));
    EXPECT_EQ(r.problems.size(), 2u);
}

// Each case puts one bad member into an otherwise good settings file, so exactly one problem line
// is expected.
TEST(LevelTable, SettingsOutsideTheirRangeAreNamedWithTheRangeAndTakeTheDefault) {
    struct Case {
        const char* key;
        // Raw JSON text, used both to write the file and to find the value in the problem line. It
        // must therefore be spelled the way the loader prints it, as with 1e+300.
        const char* value;
        const char* range;  // as the problem line shows it
    };
    const GameSettings defaults;
    const Case cases[] = {
        {"maxLives", "-3", "from 1 to 99"},
        {"maxLives", "0", "from 1 to 99"},
        {"maxLives", "100", "from 1 to 99"},
        {"priceToContinueIfLose", "-120", "from 0 to 1000000"},
        {"priceLifeRefill", "-1", "from 0 to 1000000"},
        {"pointsPerBall", "2147483647", "from 1 to 100000"},
        {"pointsPerBall", "0", "from 1 to 100000"},
        {"pointsPerButterfly", "9223372036854775807", "from 0 to 1000000"},
        {"refillLivesMinutes", "-20", "from 1 to 10080"},
        {"starsInStarChest", "0", "from 1 to 10000"},
        {"levelsToUnlockNewAnimal", "0", "from 1 to 1000000"},
        {"multiplier3rdStarVs1st", "-2.5", "from 1 to 100"},
        {"multiplier2ndStarVs1st", "1e+300", "from 1 to 100"},
        {"tntBlastSize", "0", "from 0.1 to 100"},
        {"minLevelBooster", "\"7\"", "from 1 to 1000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        TempFolder dir;
        // For the maxLives cases the name appears twice, first as 8 and then as the bad value, and
        // the later one counts.
        dir.Write("game_settings.json", std::string(R"({"maxLives":8,"priceCoinForBonus1":250,")") +
                                            c.key + "\":" + c.value + "}");
        dir.Write("levels/001.json", LevelText());
        GameSettings settings;
        DataLoadResult r = DesignerData::LoadGameSettings(dir.path(), settings);
        // An ASSERT, because the next line reads the first problem and would go out of bounds on
        // an empty list.
        ASSERT_EQ(r.problems.size(), 1u);
        const std::string& line = r.problems[0];
        EXPECT_NE(line.find(std::string("game_settings.json: \"") + c.key + "\" is " + c.value),
                  std::string::npos)
            << line;
        EXPECT_NE(line.find(c.range), std::string::npos) << line;
        // The bad member takes the built-in default; the others are read.
        Json read = settings.ToJsonValue();
        EXPECT_EQ(read[c.key], defaults.ToJsonValue()[c.key]);
        // In the maxLives cases the 8 was overridden by the bad value, so it cannot be expected
        // here.
        if (std::string(c.key) != "maxLives") {
            EXPECT_EQ(settings.maxLives, 8);
        }
        EXPECT_EQ(settings.priceCoinForBonus1, 250);
    }
}

TEST(LevelTable, LevelNumbersOutsideTheirRangeAreNamedAndStopTheTable) {
    struct Case {
        const char* extra;
        const char* want;
    };
    const Case cases[] = {
        {R"(,"colorCount":0)", "\"colorCount\" is 0; it must be a number from 1 to 100"},
        {R"(,"ballsCount":-40)", "\"ballsCount\" is -40; it must be a number from 1 to 100000"},
        {R"(,"chainBallPercent":250)", "\"chainBallPercent\" is 250; it must be a number from 0"},
        {R"(,"gameModeId":7)", "\"gameModeId\" is 7; it must be a number from 0 to 2"},
        {R"(,"fastSpeedPercent":-0.5)", "\"fastSpeedPercent\" is -0.5"},
        {R"(,"bombBonusChance":-3)", "\"bombBonusChance\" is -3"},
        {R"(,"secondsTimer":-1)", "\"secondsTimer\" is -1"},
        {R"(,"bonusFrequencyRange":[5,-2])", "\"bonusFrequencyRange\" is -2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        TempFolder dir;
        // An empty object is accepted without a problem line, which leaves the level's own problem
        // as the only one.
        dir.Write("game_settings.json", "{}");
        dir.Write("levels/001.json", LevelText());
        // LevelText's own "gameModeId" comes first; a repeated member takes the later value.
        dir.Write("levels/002.json", LevelText(0, c.extra));
        dir.Write("levels/003.json", LevelText());
        GameSettings settings;
        DataLoadResult r = DesignerData::LoadGameSettings(dir.path(), settings);
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_NE(r.problems[0].find(std::string("levels/002.json: ") + c.want), std::string::npos)
            << r.problems[0];
        // 001 is kept, 002 is bad, and the valid 003 is dropped because the table may not have a
        // hole.
        EXPECT_EQ(settings.levels.size(), 1u);
    }
}

TEST(LevelTable, EveryShippedSettingIsInsideItsRange) {
    GameSettings settings;
    DataLoadResult r = DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
    for (const auto& p : r.problems)
        ADD_FAILURE() << p;
    StarChestSettings chest;
    r = DesignerData::LoadStarChestSettings(DesignerData::DataDir() / "star_chest_settings.json",
                                            chest);
    for (const auto& p : r.problems)
        ADD_FAILURE() << p;
}

// The first segment is good and the second holds the bad member, so the test also shows that the
// damage stays in one segment.
TEST(StarChest, SegmentNumbersOutsideTheirRangeAreNamedAndTakeZero) {
    struct Case {
        const char* member;
        const char* value;
        const char* range;
    };
    const Case cases[] = {
        {"coins", "-50", "from 0 to 1000000"},
        {"minutesUnlimitedLives", "2147483647", "from 0 to 100000"},
        {"bonusCount", "1000", "from 0 to 100"},
        {"booster1Proba", "-1", "from 0 to 1000000"},
        {"bonus3Proba", "\"x\"", "from 0 to 1000000"},
        {"minLevel", "-1", "from 0 to 1000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        TempFolder dir;
        // Where the case names minLevel or bonusCount, the second segment holds it twice and the
        // later, bad value is the one read.
        dir.Write("chest.json",
                  std::string(
                      R"({"segments":[{"minLevel":1,"coins":50},{"minLevel":30,"bonusCount":2,")") +
                      c.member + "\":" + c.value + "}]}");
        StarChestSettings chest;
        DataLoadResult r = DesignerData::LoadStarChestSettings(dir.path() / "chest.json", chest);
        ASSERT_EQ(r.problems.size(), 1u);
        // Segments are counted from 0 in problem lines, so "segment 1" is the second one.
        EXPECT_NE(r.problems[0].find(std::string("chest.json: segment 1: \"") + c.member +
                                     "\" is " + c.value),
                  std::string::npos)
            << r.problems[0];
        EXPECT_NE(r.problems[0].find(c.range), std::string::npos) << r.problems[0];
        ASSERT_EQ(chest.segments.size(), 2u);
        EXPECT_EQ(chest.segments[0].coins, 50);
        Json second = chest.ToJsonValue()["segments"][1];
        EXPECT_EQ(second[c.member], 0);
        // In the bonusCount case the 2 was replaced by the bad value and is already checked as 0
        // above.
        if (std::string(c.member) != "bonusCount") {
            EXPECT_EQ(chest.segments[1].bonusCount, 2);
        }
    }
}

TEST(StarChest, SegmentsInOrderWithEmptyEntries) {
    TempFolder dir;
    dir.Write("chest.json",
              R"({"segments":[{"minLevel":1,"coins":50},null,{"minLevel":30,"bonus3Proba":4}]})");
    StarChestSettings chest;
    DataLoadResult r = DesignerData::LoadStarChestSettings(dir.path() / "chest.json", chest);
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(chest.segments.size(), 3u);
    EXPECT_EQ(chest.segments[0].coins, 50);
    // A null entry becomes a default segment instead of being skipped, so the segments after it
    // keep their positions, and it is not a problem.
    EXPECT_EQ(chest.segments[1], StarChestSegment{});
    EXPECT_EQ(chest.segments[2].bonus3Proba, 4);
    EXPECT_EQ(chest.ToJsonValue()["segments"][2]["minLevel"], 30);
}

}  // namespace
}  // namespace pellix::testing
