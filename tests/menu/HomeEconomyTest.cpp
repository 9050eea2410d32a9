// The economy on the home screen through its seams: the star chest's reward popup, rewards
// granted but never shown, the pre-level popup from the play button.
#include "HomeFixture.h"
#include "chest/OpenChest.h"
#include "engine/ui/ShadowText.h"
#include "home/HomeEconomy.h"
#include "prelevel/PlayPopup.h"
#include "rewards/RewardCanvas.h"
#include "rewards/RewardGrant.h"

namespace pellix::testing_menu {
namespace {

class HomeEconomy : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        ResetHomeEconomyForTests();
        StarChestSettings table;
        StarChestSegment seg;
        seg.minLevel = 1;
        seg.coins = 60;
        table.segments.push_back(seg);
        InstallHomeEconomy(table, DailyGiftSettings{});
    }
};

TEST_F(HomeEconomy, TheFullStarChestOpensItsRewardPopupAndTheQueueWaitsForTheClaim) {
    Player(12, 45, 45);
    MenuManager& home = Home();
    Step();
    ASSERT_TRUE(home.openStarChest);
    home.OpenChest(true);
    ASSERT_NE(RewardCanvas::instance, nullptr);
    EXPECT_TRUE(home.CurrentPopupOpen());
    EXPECT_EQ(SaveManager::playerData->coins, 350 + 60);
    EXPECT_EQ(SaveManager::playerData->starChests, 25);
    EXPECT_TRUE(home.openStarChest);  // 25 stars: another chest waits
    RewardCanvas::instance->Claim();
    Step(4 * kSecond);
    EXPECT_EQ(RewardCanvas::instance, nullptr);
    EXPECT_FALSE(home.CurrentPopupOpen());
    EXPECT_EQ(home.ShownCoins(), 410);  // the flying coins have landed
}

// Stars beyond a full chest (a win while the chest was left closed) are kept for the next chest;
// the card counts to the chest's size and no further, and the chest is there to open.
TEST_F(HomeEconomy, StarsBeyondAFullChestShowTheChestFullAndPlaceIt) {
    struct Case {
        int stars, lastSeen;
    };
    for (const Case& c : {Case{21, 21}, Case{22, 19}, Case{23, 20}}) {
        SCOPED_TRACE(c.stars * 100 + c.lastSeen);
        Player(12, c.stars, c.lastSeen);
        MenuManager& home = Home();
        for (int i = 0; i < 30; ++i) {
            Step(kSecond / 10);  // the flying stars land one by one
            const std::string& label = home.starCountTxt->main->text;
            const size_t digits = label.find_first_of("0123456789");
            ASSERT_NE(digits, std::string::npos) << label;
            EXPECT_LE(std::stoi(label.substr(digits)), 20) << label;
        }
        EXPECT_NE(home.starCountTxt->main->text.find("20/20"), std::string::npos)
            << home.starCountTxt->main->text;
        EXPECT_EQ(home.starCountText, "20/20");
        EXPECT_TRUE(home.openStarChest);
    }
}

TEST_F(HomeEconomy, RewardsNeverShownComeFirstAndOnlyOnce) {
    Player(12);
    RewardGrant g("star_chest");
    g.AddCoins(30);
    ASSERT_TRUE(g.Commit());
    MenuManager& home = Home();
    Step();
    ASSERT_NE(RewardCanvas::instance, nullptr);
    EXPECT_EQ(RewardCanvas::instance->items.size(), 1u);
    RewardCanvas::instance->Claim();
    Step(kSecond);
    EXPECT_TRUE(RewardGrant::PendingClaims().empty());
    (void)home;
    Home();
    Step();
    EXPECT_EQ(RewardCanvas::instance, nullptr);
}

TEST_F(HomeEconomy, ThePlayButtonOpensThePreLevelPopupWhoseStartLoadsTheBoard) {
    Player(12);
    MenuManager& home = Home();
    Step();
    home.PlayBtn();
    ASSERT_NE(PlayPopup::instance, nullptr);
    EXPECT_FALSE(SceneHas("BoardMarker"));
    EXPECT_TRUE(PlayPopup::instance->Play());
    Step(2);
    EXPECT_TRUE(SceneHas("BoardMarker"));
}

}  // namespace
}  // namespace pellix::testing_menu
