// The star chest's table: which segment a level uses, the draws by weight, the stars spent, and
// nothing granted when no segment applies or the save fails.
#include <gtest/gtest.h>

#include "EconomyFixture.h"
#include "chest/ChestOpener.h"
#include "rewards/RewardGrant.h"

namespace pellix::testing {
namespace {

StarChestSegment Segment(int32_t minLevel, int32_t coins) {
    StarChestSegment s;
    s.minLevel = minLevel;
    s.coins = coins;
    s.name = "from " + std::to_string(minLevel);
    return s;
}

class StarChestTest : public EconomyTest {};

TEST_F(StarChestTest, SegmentIsTheLastThatApplies) {
    StarChestSettings table;
    table.segments = {Segment(1, 10), Segment(20, 20), Segment(50, 50)};
    struct Case {
        int32_t level;
        int expected;
    } cases[] = {{1, 0}, {19, 0}, {20, 1}, {35, 1}, {49, 1}, {50, 2}, {500, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ChestOpener::SegmentFor(table, c.level), c.expected) << "level " << c.level;
    // An empty row is never the chest's segment; before every segment there is none.
    table.segments.insert(table.segments.begin() + 2, StarChestSegment{.minLevel = 30});
    EXPECT_EQ(ChestOpener::SegmentFor(table, 35), 1);
    StarChestSettings late;
    late.segments = {Segment(10, 5)};
    EXPECT_EQ(ChestOpener::SegmentFor(late, 9), -1);
}

TEST_F(StarChestTest, DrawsFollowTheWeights) {
    struct Case {
        const char* what;
        std::vector<int32_t> weights;
        int32_t count;
        std::vector<int32_t> expected;
    } cases[] = {
        {"weights 1 and 0: only the first", {1, 0}, 3, {3, 0}},
        {"all weights 0: the last kind", {0, 0}, 3, {0, 3}},
        {"all bonus weights 0: bombs", {0, 0, 0}, 2, {0, 0, 2}},
        {"a zero weight in the middle is never drawn", {1, 0, 1}, 200, {-1, 0, -1}},
        {"negative weights count as 0", {-5, 1}, 4, {0, 4}},
        {"no draws", {1, 1}, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        const auto got = ChestOpener::DrawCounts(c.count, c.weights);
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        int32_t sum = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            sum += got[i];
            if (c.expected[i] >= 0) EXPECT_EQ(got[i], c.expected[i]) << c.what << " kind " << i;
        }
        EXPECT_EQ(sum, c.count) << c.what;
    }
}

TEST_F(StarChestTest, OpeningGrantsSpendsAndSavesAtOnce) {
    settings.starsInStarChest = 20;
    StarChestSettings table;
    table.segments = {Segment(1, 10), Segment(20, 60), Segment(50, 500)};
    table.segments[1].boostersCount = 3;
    table.segments[1].booster1Proba = 1;
    table.segments[1].booster2Proba = 0;
    table.segments[1].minutesUnlimitedLives = 90;
    PlayerData& pd = Player(35, 45);
    const int32_t tnt = pd.booster1, paint = pd.booster2;

    const StarChestResult r = ChestOpener::OpenStarChest(table);
    ASSERT_TRUE(r.opened) << r.why;
    EXPECT_EQ(r.segment, 1);
    EXPECT_EQ(pd.coins, 160);
    EXPECT_EQ(pd.booster1, tnt + 3);
    EXPECT_EQ(pd.booster2, paint);
    EXPECT_EQ(pd.starChests, 25);  // 45 stars with a chest of 20: a second opening waits
    EXPECT_EQ(pd.lastSeenStarChests, 25);
    EXPECT_GT(pd.infLifeEndTimestamp, 0);
    // Coins, lives and TNT; no paint entry.
    ASSERT_EQ(r.items.size(), 3u);
    EXPECT_EQ(r.items[0], (RewardItem{RewardKind::Coins, 60, {}}));
    EXPECT_EQ(r.items[1].kind, RewardKind::InfiniteLife);
    EXPECT_EQ(RewardText(r.items[1]), "2h");  // 1.5 h: halves to the even hour
    EXPECT_EQ(r.items[2], (RewardItem{RewardKind::Booster1, 3, {}}));

    // The stored record is the one in memory, and the grant waits to be shown.
    PlayerData stored;
    ASSERT_TRUE(stored.ReadJsonText(store->GetString("playerdata")));
    EXPECT_EQ(stored.coins, 160);
    EXPECT_EQ(stored.starChests, 25);
    const auto pending = RewardGrant::PendingClaims();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].source, "star_chest");
    EXPECT_EQ(pending[0].items, r.items);

    EXPECT_TRUE(ChestOpener::OpenStarChest(table).opened);
    EXPECT_EQ(pd.starChests, 5);
    EXPECT_FALSE(ChestOpener::OpenStarChest(table).opened) << "5 stars do not open the chest";
    EXPECT_EQ(pd.starChests, 5);
}

TEST_F(StarChestTest, NoSegmentOrAFailedSaveSpendsNothing) {
    settings.starsInStarChest = 20;
    StarChestSettings table;
    table.segments = {Segment(50, 100)};
    PlayerData& pd = Player(10, 30);
    const PlayerData before = pd;
    StarChestResult r = ChestOpener::OpenStarChest(table);
    EXPECT_FALSE(r.opened);
    EXPECT_EQ(pd.starChests, 30);
    EXPECT_EQ(pd.coins, before.coins);
    EXPECT_FALSE(store->HasKey("playerdata"));

    // A store that refuses the write: the record in memory goes back to what it was.
    table.segments = {Segment(1, 100)};
    store->failWrites = true;
    r = ChestOpener::OpenStarChest(table);
    EXPECT_FALSE(r.opened);
    EXPECT_EQ(pd.starChests, 30);
    EXPECT_EQ(pd.coins, before.coins);
    EXPECT_TRUE(r.items.empty());
}

TEST_F(StarChestTest, PetChestHoldsTheNextAnimalOnce) {
    settings.levelsToUnlockNewAnimal = 10;
    PlayerData& pd = Player(9);
    EXPECT_EQ(ChestOpener::PetChestAnimal(), -1);
    pd.level = 21;
    pd.currentAnimal = 1;
    EXPECT_EQ(ChestOpener::PetChestAnimal(), 2);
    EXPECT_TRUE(ChestOpener::ClaimPetChest());
    EXPECT_EQ(pd.currentAnimal, 2);
    EXPECT_EQ(pd.chosenAnimal, 2);
    EXPECT_FALSE(ChestOpener::ClaimPetChest());
    pd.level = 500;  // past the last animal: no chest
    pd.currentAnimal = 17;
    EXPECT_EQ(ChestOpener::PetChestAnimal(), -1);
}

}  // namespace
}  // namespace pellix::testing
