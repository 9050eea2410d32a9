// The pre-level popup: boosters locked below minLevelBooster, the explanation on that level,
// the purchase hook for a booster owned none of, and counts taken once and never below 0.
#include <gtest/gtest.h>

#include "EconomyFixture.h"
#include "prelevel/PlayPopup.h"

namespace pellix::testing {
namespace {

class PlayPopupTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        settings.minLevelBooster = 7;
        PlayPopup::selectedBooster = {false, false};
        PlayPopup::openBoosterPurchase = [this](int id) { purchases.push_back(id); };
    }
    void TearDown() override {
        PlayPopup::openBoosterPurchase = nullptr;
        EconomyTest::TearDown();
    }
    std::vector<int> purchases;
    int started = 0;
};

TEST_F(PlayPopupTest, LockedBelowTheBoosterLevel) {
    Player(6);
    PlayPopup* p = PlayPopup::Open(6, [this] { ++started; });
    EXPECT_TRUE(p->slots[0].locked);
    EXPECT_TRUE(p->slots[1].locked);
    EXPECT_FALSE(p->tutorialShowing);
    p->ToggleBooster(0);
    EXPECT_FALSE(p->slots[0].selected);
    EXPECT_TRUE(purchases.empty());
    EXPECT_TRUE(p->Play());
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(StaticData::usingBooster1);
}

TEST_F(PlayPopupTest, TheExplanationHoldsTheStartOnItsLevel) {
    Player(7);
    PlayPopup* p = PlayPopup::Open(7, [this] { ++started; });
    EXPECT_TRUE(p->tutorialShowing);
    EXPECT_FALSE(p->Play());
    EXPECT_EQ(started, 0);
    p->CloseTutorial();
    EXPECT_TRUE(p->Play());
    EXPECT_EQ(started, 1);
}

TEST_F(PlayPopupTest, BoostersAreTakenOnceAndNeverBelowZero) {
    PlayerData& pd = Player(12);
    pd.booster1 = 2;
    pd.booster2 = 1;
    PlayPopup* p = PlayPopup::Open(12, [this] { ++started; });
    EXPECT_EQ(p->slots[0].count, "2");
    p->ToggleBooster(0);
    p->ToggleBooster(1);
    EXPECT_TRUE(p->slots[0].selected && p->slots[1].selected);
    // The paint booster was spent elsewhere meanwhile: it is not taken and not flagged.
    pd.booster2 = 0;
    EXPECT_TRUE(p->Play());
    EXPECT_FALSE(p->Play()) << "a second tap starts nothing";
    EXPECT_EQ(started, 1);
    EXPECT_EQ(pd.booster1, 1);
    EXPECT_EQ(pd.booster2, 0);
    EXPECT_TRUE(StaticData::usingBooster1);
    EXPECT_FALSE(StaticData::usingBooster2);
    PlayerData stored;
    ASSERT_TRUE(stored.ReadJsonText(store->GetString("playerdata")));
    EXPECT_EQ(stored.booster1, 1);
}

TEST_F(PlayPopupTest, NoBoosterOwnedOpensThePurchase) {
    PlayerData& pd = Player(12);
    pd.booster1 = 0;
    pd.booster2 = 3;
    PlayPopup* p = PlayPopup::Open(12, [this] { ++started; });
    EXPECT_EQ(p->slots[0].count, "+");
    p->ToggleBooster(0);
    EXPECT_FALSE(p->slots[0].selected);
    EXPECT_EQ(purchases, std::vector<int>{1});
    // Bought: the popup is redrawn and the slot can be chosen.
    pd.booster1 = 1;
    p->SetBoosters();
    p->ToggleBooster(0);
    EXPECT_TRUE(p->slots[0].selected);
}

TEST_F(PlayPopupTest, GoalOfALevelWithoutARecordIsClassic) {
    Player(3);
    EXPECT_EQ(PlayPopup::GoalTerm(3), "goalClassic");  // no level table installed
    LevelData timer;
    timer.gameModeId = 2;
    settings.levels = {LevelData{}, timer};
    EXPECT_EQ(PlayPopup::GoalTerm(2), "goalTimer");
}

}  // namespace
}  // namespace pellix::testing
