// The board's analytics rows come from its events through one reader: the rows of a scene start,
// real shots and a win, in the order they happened, each written once.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/GameManager.h"
#include "board/Shooter.h"
#include "board/harness/BoardHarness.h"
#include "engine/scene/Engine.h"

namespace pellix::testing_board {
namespace {

struct RowLog : BoardServices {
    std::vector<std::pair<std::string, float>> rows;
    void DesignEvent(const std::string& n, float v) override { rows.emplace_back(n, v); }
    void CurrencyEvent(const char* currency, int amount, const char*, const char*) override {
        rows.emplace_back(std::string("currency:") + currency, static_cast<float>(amount));
    }
};

TEST(BoardAnalyticsRows, ComeInTheOrderTheirMomentsHappenedAndOnlyOnce) {
    RowLog log;
    HarnessOptions o;
    o.services = &log;
    o.playerLevel = 1;
    o.usingBooster2 = true;
    BoardHarness h(StraightLevel(20.0f, 30), o);
    using Rows = std::vector<std::pair<std::string, float>>;
    const size_t startRows = log.rows.size();
    ASSERT_GE(startRows, 3u);
    const Rows start(log.rows.begin(), log.rows.begin() + 3);
    EXPECT_EQ(start, (Rows{{"Onboarding:v1:1:1_01_level1", 1},
                           {"level_start:00:0001", 1},
                           {"level_start_unique:00:0001", 1}}));
    EXPECT_EQ(log.rows.back(),
              (std::pair<std::string, float>{"level_booster_selected:00:0001:booster2", 1}));

    // Two shots away from the chain: one onboarding row each, after it left the shooter.
    GameManager& gm = h.gm();
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(h.StepUntil([&] { return h.shooter().primaryBall != nullptr; }, 120));
        h.shooter().Shoot(engine::Vector3(-10, 0, -10));
        h.Step(3);
    }
    Rows shots;
    for (size_t i = startRows; i < log.rows.size(); ++i)
        if (log.rows[i].first.find("_shoot") != std::string::npos) shots.push_back(log.rows[i]);
    EXPECT_EQ(shots, (Rows{{"Onboarding:v1:0001:0001_03_shoot1", 1},
                           {"Onboarding:v1:0001:0001_99_shoot2", 1}}));

    // Reading again (more frames, another report) writes nothing twice.
    const size_t before = log.rows.size();
    gm.ReportAnalytics();
    h.Step(2);
    Rows extra(log.rows.begin() + static_cast<long>(before), log.rows.end());
    for (const auto& [name, value] : extra)
        EXPECT_EQ(name.find("_shoot"), std::string::npos) << name;

    log.rows.clear();
    gm.Win(19.0f, 0);
    ASSERT_GE(log.rows.size(), 3u);
    EXPECT_EQ(log.rows[0], (std::pair<std::string, float>{"level_complete:00:0001", 1}));
    EXPECT_EQ(log.rows[1],
              (std::pair<std::string, float>{"level_complete_bubbles_shot:00:0001", 2}));
    EXPECT_EQ(log.rows[2].first, "level_booster_unlocked:00:0001");
}

}  // namespace
}  // namespace pellix::testing_board
