// The difficulty grade moved at the end of an attempt, through the rating component the board
// feeds during the level.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "data/SaveManager.h"
#include "difficulty/RatePerformance.h"
#include "engine/core/Clock.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix {
namespace {

class Grading : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        SaveManager::ResetForTests();
        auto owned = std::make_unique<engine::MemoryPreferenceStore>();
        store = owned.get();
        engine::Preferences::Install(std::move(owned));
        StaticData::InstallGameSettings(&settings);
        engine::Clock::Install(&clock);
        SaveManager::LoadPlayerData();
    }
    void TearDown() override {
        engine::Engine::Reset();
        SaveManager::ResetForTests();
        StaticData::ResetForTests();
        engine::Preferences::Reset();
        engine::Clock::Install(nullptr);
    }
    // A fresh rating component, as each level board makes one.
    static RatePerformance* NewBoard() {
        return engine::GameObject::Create("GameManager")->AddComponent<RatePerformance>();
    }
    static int32_t& Grade() { return SaveManager::playerData->difficulty; }

    GameSettings settings;
    engine::MemoryPreferenceStore* store = nullptr;
    engine::ManualClock clock{1'748'606'400.0};
};

TEST_F(Grading, EndOfAttemptMovesTheGrade) {
    struct Case {
        const char* name;
        int32_t before;
        std::vector<float> leads, hits;
        float length;
        bool rewind, won;
        int32_t after;
    };
    const Case cases[] = {
        // g = (30/100 + 60*5/100) * 100/6 = 55: 45 % of the track was left.
        {"comfortable win", 2, {10, 60, 40}, {20, 40}, 100, false, true, 3},
        // g = (0.4 + 4.0) * 100/6 = 73.3 -> 73: only 27 % left.
        {"close win", 2, {80}, {40}, 100, false, true, 1},
        {"comfortable win at the top", 4, {60}, {30}, 100, false, true, 4},
        {"close win at the bottom", 0, {80}, {40}, 100, false, true, 0},
        {"loss", 1, {100}, {90}, 100, true, false, 0},
        {"loss from the pause menu", 4, {10}, {5}, 100, false, false, 2},
        {"win after a bought continue", 3, {10}, {5}, 100, true, true, 1},
        // Without hits the average counts as the entrance: g = 40*5/100*100/6 = 33.3.
        {"win without a single hit", 1, {40}, {}, 100, false, true, 2},
        {"win without hits near the exit", 1, {90}, {}, 100, false, true, 0},
        // g = 70 exactly leaves 30 %: that is close.
        {"exactly 30 % left", 2, {84}, {0}, 100, false, true, 1},
        {"track without length", 2, {10}, {5}, 0, false, true, 1},
        {"infinite distance",
         2,
         {std::numeric_limits<float>::infinity()},
         {5},
         100,
         false,
         true,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Grade() = c.before;
        RatePerformance* rating = NewBoard();
        for (float d : c.leads)
            rating->SetFurthestPoint(d);
        for (float d : c.hits)
            rating->AddHit(d);
        rating->Grade(c.length, c.rewind, c.won);
        EXPECT_EQ(Grade(), c.after);
    }
}

TEST_F(Grading, DistanceThatIsNotANumberCountsAsClose) {
    EXPECT_EQ(RatePerformance::NextDifficulty(2, std::nanf(""), 5, 100, false, true), 1);
    EXPECT_EQ(RatePerformance::NextDifficulty(2, 10, std::nanf(""), 100, false, true), 1);
}

TEST_F(Grading, AverageIsStoredBackAndTheAttemptIsGradedOnce) {
    Grade() = 2;
    RatePerformance* rating = NewBoard();
    rating->SetFurthestPoint(50);
    rating->SetFurthestPoint(20);  // only the furthest point counts
    rating->AddHit(10);
    rating->AddHit(50);
    rating->Grade(100, false, true);
    EXPECT_FLOAT_EQ(rating->furthestDistance, 50);
    EXPECT_FLOAT_EQ(rating->averageHitBall, 30);
    EXPECT_EQ(rating->hitCount, 2);
    EXPECT_EQ(Grade(), 3);

    // A timer level can reach its end twice (tracks empty as the clock runs out).
    rating->Grade(100, false, true);
    EXPECT_FLOAT_EQ(rating->averageHitBall, 30);
    EXPECT_EQ(Grade(), 3);

    // The next board grades its own attempt.
    RatePerformance* next = NewBoard();
    next->SetFurthestPoint(95);
    next->Grade(100, false, true);
    EXPECT_EQ(Grade(), 2);
}

TEST_F(Grading, GradeIsNotSavedByItselfButByTheNextSave) {
    Grade() = 3;
    const int writes = store->writeCount;
    SaveManager::LoseLife();  // the lose popup takes the life first, and saves
    RatePerformance* rating = NewBoard();
    rating->Grade(100, true, false);
    EXPECT_EQ(Grade(), 1);
    EXPECT_EQ(store->writeCount, writes + 1);
    PlayerData saved;
    ASSERT_TRUE(saved.ReadJsonText(store->GetString("playerdata")));
    EXPECT_EQ(saved.difficulty, 3);

    SaveManager::SavePlayerData();  // the next level's start
    ASSERT_TRUE(saved.ReadJsonText(store->GetString("playerdata")));
    EXPECT_EQ(saved.difficulty, 1);
}

TEST_F(Grading, WithoutARecordNothingIsGraded) {
    SaveManager::ResetForTests();
    RatePerformance* rating = NewBoard();
    rating->AddHit(4);
    rating->Grade(100, false, true);
    EXPECT_FALSE(SaveManager::playerData);
}

}  // namespace
}  // namespace pellix
