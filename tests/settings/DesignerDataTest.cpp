#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "data/RecordsFixture.h"
#include "settings/DesignerData.h"

namespace pellix::testing {
namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("pellix-data-test-" + std::to_string(rd()));
        fs::create_directories(path_ / "levels");
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(path_ / relative) << text;
    }

private:
    fs::path path_;
};

std::string LevelText(int mode = 0, const char* extra = "") {
    return std::string(R"({"path1":[{"x":0,"y":0},{"x":1,"y":0},{"x":2,"y":0},{"x":3,"y":0}],)") +
           R"("pathCount":1,"shooterCount":1,"ballsCount":40,"colorCount":3,"gameModeId":)" +
           std::to_string(mode) + R"(,"butterflyIndexes":[5])" + extra + "}";
}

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
        for (int32_t b : l.butterflyIndexes)
            EXPECT_LE(b, l.ballsCount);
    }

    StarChestSettings chest;
    DataLoadResult c = DesignerData::LoadStarChestSettings(
        DesignerData::DataDir() / "star_chest_settings.json", chest);
    for (const auto& p : c.problems)
        ADD_FAILURE() << p;
    EXPECT_FALSE(chest.segments.empty());
}

TEST_F(RecordsTest, LookupOnTheShippedTable) {
    DataLoadResult r = DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
    ASSERT_TRUE(r.ok);
    const int32_t size = static_cast<int32_t>(settings.levels.size());
    for (int32_t level = 1; level <= 3 * size; ++level) {
        LevelData* record = SaveManager::LevelRecordFor(level);
        ASSERT_NE(record, nullptr) << level;
        int32_t number = static_cast<int32_t>(record - settings.levels.data()) + 1;
        if (level < size)
            EXPECT_EQ(number, level);
        else
            EXPECT_TRUE(number >= 100 && number < size) << level << " -> " << number;
    }
    EXPECT_EQ(SaveManager::LevelRecordFor(size), &settings.levels[99]);
}

TEST(LevelTable, BrokenFilesAreNamedAndTheTableStopsBeforeThem) {
    TempFolder dir;
    dir.Write("levels/001.json", LevelText());
    dir.Write("levels/002.json", LevelText(1));  // the butterfly tutorial below
    dir.Write("levels/003.json", LevelText(2, R"(,"secondsTimer":60)"));
    dir.Write("levels/004.json", LevelText(0, R"(,"crosses2":[1,2])"));
    dir.Write("levels/005.json", "{ not json");
    dir.Write("levels/007.json", LevelText());
    dir.Write("levels/notes.txt", "ignored");
    dir.Write("levels/draft.json", LevelText());

    std::vector<LevelData> levels;
    DataLoadResult r = DesignerData::LoadLevels(dir.path() / "levels", 2, levels);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(levels.size(), 3u);  // 001..003 are valid, 004 breaks a rule
    EXPECT_TRUE(Mentions(r, "levels/004.json: crosses2 must be empty"));
    EXPECT_TRUE(Mentions(r, "levels/005.json: not valid JSON"));
    EXPECT_TRUE(Mentions(r, "level 6 is missing"));
    EXPECT_TRUE(Mentions(r, "levels/draft.json"));
    EXPECT_FALSE(Mentions(r, "notes.txt"));
    EXPECT_EQ(r.problems.size(), 4u);
}

TEST(LevelTable, RuleProblemsOfEveryFileAreListed) {
    TempFolder dir;
    dir.Write("levels/001.json", LevelText(0, R"(,"shooterCount":0)"));
    dir.Write("levels/002.json", LevelText(1, R"(,"butterflyIndexes":[])"));
    dir.Write("levels/003.json", LevelText(0, R"(,"crosses1":[1])"));
    dir.Write("levels/004.json", R"({"path1":[{"x":0,"y":0}],"pathCount":1,"shooterCount":1})");
    dir.Write("levels/005.json", LevelText(0, R"(,"ballsCount":"many")"));
    std::vector<LevelData> levels;
    DataLoadResult r = DesignerData::LoadLevels(dir.path() / "levels", 2, levels);
    EXPECT_TRUE(levels.empty());
    EXPECT_TRUE(Mentions(r, "levels/001.json: shooterCount is 0"));
    EXPECT_TRUE(Mentions(r, "levels/002.json: the butterfly tutorial level lists no butterfly"));
    EXPECT_TRUE(Mentions(r, "levels/003.json: crosses1 has an odd length"));
    EXPECT_TRUE(Mentions(r, "levels/004.json: path1 has 1 points"));
    EXPECT_TRUE(Mentions(r, "levels/005.json: member \"ballsCount\""));
}

TEST(LevelTable, MissingFolderAndSettingsFileAreReportedNotFatal) {
    TempFolder dir;
    fs::remove_all(dir.path() / "levels");
    GameSettings settings;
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
    EXPECT_EQ(settings.refillLivesMinutes, 20);
    EXPECT_EQ(settings.priceLifeRefill, 100);
    EXPECT_EQ(settings.tntBlastSize, 2.5f);
    EXPECT_EQ(settings.levels.size(), 1u);
    EXPECT_TRUE(Mentions(r, "refillLivesMinutes must be at least 1"));
    EXPECT_TRUE(Mentions(r, "\"priceLifeRefill\""));
    EXPECT_EQ(r.problems.size(), 2u);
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
    EXPECT_EQ(chest.segments[1], StarChestSegment{});
    EXPECT_EQ(chest.segments[2].bonus3Proba, 4);
    EXPECT_EQ(chest.ToJsonValue()["segments"][2]["minLevel"], 30);
}

}  // namespace
}  // namespace pellix::testing
