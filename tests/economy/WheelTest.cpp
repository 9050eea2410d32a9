// The daily wheel: it always comes to rest inside the drawn segment, whatever the frame times;
// zero-weight segments are never drawn; unusable settings show no wheel and record no day; the
// prize and the day are saved together.
#include <gtest/gtest.h>

#include <random>

#include "EconomyFixture.h"
#include "dailygift/DailyGiftSettings.h"
#include "dailygift/DailySpin.h"
#include "dailygift/WheelMotion.h"
#include "rewards/RewardCanvas.h"
#include "rewards/RewardGrant.h"

namespace pellix::testing {
namespace {

// Frame times from a seed: mostly 1/60 to 1/20 s, with occasional long hitches.
struct Frames {
    std::mt19937 rng;
    double hitchChance;
    float hitch;
    float Next() {
        std::uniform_real_distribution<float> normal(1.0f / 60, 1.0f / 20);
        std::uniform_real_distribution<double> u(0, 1);
        // u lies in [0, 1), so a chance of 0 never yields a hitch. A normal time is drawn only
        // when there is no hitch, so a hitch uses up fewer random numbers.
        return u(rng) < hitchChance ? hitch : normal(rng);
    }
};

TEST(WheelMotion, StopsInsideTheDrawnSegmentUnderUnevenFrames) {
    struct Case {
        const char* what;
        double hitchChance;
        float hitch;
    } cases[] = {
        {"steady 60 Hz-20 Hz frames", 0.0, 0.0f},
        {"occasional quarter-second hitches", 0.05, 0.25f},
        {"frequent one-second stalls", 0.2, 1.0f},
    };
    for (const auto& c : cases) {
        // The seed fixes the whole run, so the one named in a failure message is enough to replay
        // it.
        for (uint32_t seed = 1; seed <= 2000; ++seed) {
            Frames frames{std::mt19937(seed), c.hitchChance, c.hitch};
            // Start angle, spin length, target and jitter come from their own generator. The same
            // seed therefore gives the same spin in all three cases, and only the frame times
            // differ.
            std::mt19937 draw(seed * 7 + 1);
            WheelMotion m;
            m.SetAngle(std::uniform_real_distribution<float>(0, 360)(draw));
            // Spin a while, then stop at a random frame.
            const int spinFrames = std::uniform_int_distribution<int>(0, 200)(draw);
            for (int i = 0; i < spinFrames; ++i)
                m.Step(frames.Next());
            const int target = std::uniform_int_distribution<int>(0, 7)(draw);
            // Half of a 45-degree segment to either side. Seed 1 replaces it with -22.5 and seed 3
            // with 22.5; seed 2 uses the drawn value.
            const float jitter = std::uniform_real_distribution<float>(-22.5f, 22.5f)(draw);
            // The extremes of the jitter too.
            m.Stop(target, seed % 3 == 0 ? 22.5f : (seed % 3 == 1 ? -22.5f : jitter));
            // Read before any braking frame runs: Stop has already fixed the distance.
            EXPECT_GE(m.travel(), WheelMotion::kMinTravel);
            // The cap turns a wheel that never comes to rest into a failed assertion instead of a
            // hanging test.
            int n = 0;
            while (!m.stopped() && n++ < 100000)
                m.Step(frames.Next());
            ASSERT_TRUE(m.stopped()) << c.what << " seed " << seed;
            ASSERT_EQ(m.SegmentUnderPointer(), target)
                << c.what << " seed " << seed << " angle " << m.angle();
            // Compared exactly: at rest the speed has to be zero itself, not a small remainder.
            ASSERT_EQ(m.speed(), 0.0f);
        }
    }
}

// With jitter 0 the travel is start + 360 - (45 * target + 22.5), plus another 360 if that is
// below 280. Start minus travel then falls on the segment's centre modulo 360: 10 - 347.5 =
// -337.5, which is 22.5.
TEST(WheelMotion, TravelFollowsTheStopRule) {
    // Stopped at 10 degrees aiming at segment 0 (centre 22.5): d = 347.5 + 0.8 jitter, no extra
    // turn.
    WheelMotion m;
    m.SetAngle(10);
    m.Stop(0, 0);
    EXPECT_FLOAT_EQ(m.travel(), 347.5f);
    // Aiming just behind the pointer would travel less than 280: a full turn is added.
    WheelMotion n;
    n.SetAngle(100);
    n.Stop(1, 0);  // centre 67.5: 100 + 360 - 67.5 = 392.5, kept
    EXPECT_FLOAT_EQ(n.travel(), 392.5f);
    WheelMotion k;
    k.SetAngle(0);
    k.Stop(3, 0);  // centre 157.5: 202.5 < 280, so 562.5
    EXPECT_FLOAT_EQ(k.travel(), 562.5f);
}

TEST(WheelMotion, ZeroWeightSegmentsAreNeverDrawn) {
    // The weights add up to 100, so 0 to 99 covers every possible draw. The running total stays at
    // 50 from segment 0 through 6, which makes a = 50 the value most likely to expose an
    // off-by-one comparison.
    const std::array<int32_t, 8> weights{50, 0, 0, 0, 0, 0, 0, 50};
    for (int32_t a = 0; a < 100; ++a) {
        const int s = WheelMotion::DrawSegment(weights, a);
        EXPECT_TRUE(s == 0 || s == 7) << a;
    }
    const std::array<int32_t, 8> even{10, 10, 10, 10, 10, 10, 10, 10};
    std::array<int, 8> hits{};
    // Every draw below the total of 80 is tried once, so the shares must be exactly 10 each and no
    // statistical tolerance is needed.
    for (int32_t a = 0; a < 80; ++a)
        ++hits[static_cast<size_t>(WheelMotion::DrawSegment(even, a))];
    for (int h : hits)
        EXPECT_EQ(h, 10);
    // With a total of 0 there is nothing to draw, and -1 says so.
    EXPECT_EQ(WheelMotion::DrawSegment({0, 0, 0, 0, 0, 0, 0, 0}, 0), -1);
    // The -3 must not lower the total either: added in, it would give -1 although segment 7 can
    // still be drawn.
    EXPECT_EQ(WheelMotion::DrawSegment({-3, 0, 0, 0, 0, 0, 0, 2}, 0), 7);
}

TEST(DailyGiftSettings, LoadChecksCountTypesAndWeights) {
    struct Case {
        const char* what;
        const char* json;
        size_t items;
        bool clean;
        // Text that at least one of the problems must contain; an empty string asks for none.
        const char* mentions;
    } cases[] = {
        {"eight prizes",
         R"({"items":[{"type":"SmallCoin","amount":10,"proba":1},{"type":"Tnt","amount":1,"proba":1},
            {"type":"Bomb","amount":1,"proba":1},{"type":"InfLife","amount":30,"proba":1},
            {"type":"Paint","amount":1,"proba":1},{"type":"Fireball","amount":1,"proba":1},
            {"type":"Multicolor","amount":1,"proba":1},{"type":"BigCoin","amount":100,"proba":0}]})",
         8, true, ""},
        {"seven prizes", R"({"items":[{},{},{},{},{},{},{}]})", 7, false, "exactly 8"},
        {"a negative weight",
         R"({"items":[{"type":"Tnt","amount":1,"proba":-4},{},{},{},{},{},{},{}]})", 8, false,
         "\"proba\""},
        {"an unknown type",
         R"({"items":[{"type":"Gems","amount":1,"proba":4},{},{},{},{},{},{},{}]})", 8, false,
         "\"type\""},
        {"no list", R"({"prizes":[]})", 0, false, "\"items\""},
    };
    for (const auto& c : cases) {
        DailyGiftSettings s;
        std::vector<std::string> problems;
        s.ReadJson(nlohmann::ordered_json::parse(c.json), &problems);
        // A bad list keeps its length: seven rows stay seven, and a row with a bad weight or type
        // is reported but not dropped.
        EXPECT_EQ(s.items.size(), c.items) << c.what;
        EXPECT_EQ(problems.empty(), c.clean) << c.what;
        bool mentioned = std::string(c.mentions).empty();
        for (const auto& p : problems)
            mentioned = mentioned || p.find(c.mentions) != std::string::npos;
        // problems may be empty here when an expected message is absent, so its first entry is
        // read only after a check.
        EXPECT_TRUE(mentioned) << c.what << ": " << (problems.empty() ? "" : problems[0]);
        // The weight of -4 is reported and also must not survive in the loaded item, so later
        // draws never see a negative weight.
        for (const auto& item : s.items)
            EXPECT_GE(item.proba, 0) << c.what;
    }
}

TEST(DailyGiftSettings, ShippedFileIsUsable) {
    DailyGiftSettings s;
    std::vector<std::string> problems;
    // PELLIX_RESOURCE_DIR has to be a string literal, because it is joined to the path at compile
    // time.
    EXPECT_TRUE(
        DailyGiftSettings::Load(PELLIX_RESOURCE_DIR "/data/daily_gift_settings.json", s, &problems))
        << (problems.empty() ? "" : problems[0]);
    // Checked apart from the load result, since usability is what decides whether a wheel is
    // shown.
    EXPECT_TRUE(s.Usable());
}

class DailySpinTest : public EconomyTest {
protected:
    // The prizes are fixed and only the weights vary. Segment 0 pays 40 coins, segment 7 pays 300,
    // segment 3 has amount 60 and the others 2.
    static DailyGiftSettings Eight(std::array<int32_t, 8> weights) {
        DailyGiftSettings s;
        const DailyGiftType types[8] = {DailyGiftType::SmallCoin,  DailyGiftType::Tnt,
                                        DailyGiftType::Bomb,       DailyGiftType::InfLife,
                                        DailyGiftType::Paint,      DailyGiftType::Fireball,
                                        DailyGiftType::Multicolor, DailyGiftType::BigCoin};
        for (size_t i = 0; i < 8; ++i)
            s.items.push_back(
                {types[i], i == 0 ? 40 : (i == 7 ? 300 : (i == 3 ? 60 : 2)), weights[i]});
        return s;
    }
};

TEST_F(DailySpinTest, UnusableSettingsShowNoWheelAndRecordNoDay) {
    PlayerData& pd = Player(10);
    pd.lastDaily = 3;
    DailyGiftSettings seven = Eight({1, 1, 1, 1, 1, 1, 1, 1});
    seven.items.pop_back();
    DailyGiftSettings zero = Eight({0, 0, 0, 0, 0, 0, 0, 0});
    // Two separate reasons for being unusable: one prize too few, and eight prizes with no weight
    // among them.
    for (const auto* s : {&seven, &zero}) {
        int called = 0;
        // Starts with an entry so that the empty check below proves the callback really passed an
        // empty list.
        RewardList handed{{RewardKind::Coins, 1, {}}};
        EXPECT_EQ(DailySpin::Open(*s,
                                  [&](const RewardList& items, RewardKinds) {
                                      ++called;
                                      handed = items;
                                  }),
                  nullptr);
        EXPECT_EQ(called, 1) << "the queue moves on at once";
        EXPECT_TRUE(handed.empty());
        EXPECT_EQ(pd.lastDaily, 3);
        // Player() sets the record only in memory, so a stored key could come only from Open.
        EXPECT_FALSE(store->HasKey("playerdata"));
    }
}

TEST_F(DailySpinTest, PrizeAndDayAreSavedTogetherAfterTheStop) {
    // pd refers to the record held by SaveManager, so the grant made during the spin shows through
    // it.
    PlayerData& pd = Player(10);
    pd.lastDaily = 3;
    int closed = 0;
    RewardList handed;
    DailySpin* spin =
        DailySpin::Open(Eight({0, 0, 0, 0, 0, 0, 0, 5}), [&](const RewardList& items, RewardKinds) {
            ++closed;
            handed = items;
        });
    ASSERT_NE(spin, nullptr);
    // The condition is never true, so this runs exactly 60 frames, one second of spinning.
    RunUntil([] { return false; }, 1.0f / 60, 60);  // spinning, nothing saved
    EXPECT_FALSE(store->HasKey("playerdata"));
    spin->StopSpin();
    spin->StopSpin();  // the second tap does nothing
    // Only segment 7 has weight, so the result is certain. It is already known at the tap, before
    // the wheel has come to rest.
    EXPECT_EQ(spin->drawnSegment, 7);
    // Wheel stopped, 1.5 s of lamps: still nothing saved.
    RunUntil([&] { return spin->motion.stopped(); }, 0.07f);
    EXPECT_EQ(spin->targetRewardIdx, 7);
    EXPECT_FALSE(store->HasKey("playerdata"));
    EXPECT_EQ(pd.lastDaily, 3);
    // RunUntil gives up after 20000 frames without failing, so the assertion after it is what
    // catches a canvas that never appears.
    RunUntil([] { return RewardCanvas::instance != nullptr; });
    ASSERT_NE(RewardCanvas::instance, nullptr);
    // The 100 coins Player() starts with plus the prize of 300.
    EXPECT_EQ(pd.coins, 400);
    EXPECT_EQ(pd.lastDaily, SaveManager::LocalDayOfYear());
    PlayerData stored;
    // Read back from the store's text, since the record in memory alone would not show that prize
    // and day were both written.
    ASSERT_TRUE(stored.ReadJsonText(store->GetString("playerdata")));
    EXPECT_EQ(stored.coins, 400);
    EXPECT_EQ(stored.lastDaily, SaveManager::LocalDayOfYear());
    ASSERT_EQ(RewardCanvas::instance->items.size(), 1u);
    EXPECT_EQ(RewardCanvas::instance->items[0].sprite, "Icons/CoinsBig");
    RewardCanvas::instance->Claim();
    RunUntil([&] { return closed > 0; });
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(handed.size(), 1u);
    // Once claimed, the grant must leave the unclaimed list, or it would still count as waiting to
    // be shown.
    EXPECT_FALSE(store->HasKey(RewardGrant::kUnclaimedKey));
}

TEST_F(DailySpinTest, AFailedSaveGrantsNothingAndRecordsNoDay) {
    PlayerData& pd = Player(10);
    pd.lastDaily = 3;
    int closed = 0;
    DailySpin* spin = DailySpin::Open(Eight({1, 1, 1, 1, 1, 1, 1, 1}),
                                      [&](const RewardList&, RewardKinds) { ++closed; });
    ASSERT_NE(spin, nullptr);
    // Writes fail only from here on, after the wheel has opened. With equal weights any prize may
    // be drawn, and the outcome must be the same.
    store->failWrites = true;
    spin->StopSpin();
    // The callback must still come after a failed save, or whatever waits for the wheel to close
    // would be stuck.
    RunUntil([&] { return closed > 0; });
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(pd.lastDaily, 3);
    EXPECT_EQ(pd.coins, 100);
    EXPECT_EQ(RewardCanvas::instance, nullptr);
}

}  // namespace
}  // namespace pellix::testing
