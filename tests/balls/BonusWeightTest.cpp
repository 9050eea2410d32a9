/*
 * Checks that BonusManager draws bonus kinds by weight, and that without a time range it schedules
 * no timed bonuses.
 */
#include <gtest/gtest.h>

#include <map>

#include "balls/BonusManager.h"
#include "engine/core/Random.h"

namespace pellix {
namespace {

TEST(BonusWeights, KindsComeInProportionToTheirWeights) {
    // A fixed seed makes the draws repeatable.
    engine::Random::InitState(11);
    BonusManager m;
    m.Initialize({2.0f, 4.0f},
                 {{BallType::Reverse, 0},
                  {BallType::Bomb, 3},
                  {BallType::Slow, 0},
                  {BallType::Freeze, 1},
                  {BallType::Rainbow, 0},
                  {BallType::Fireball, 0},
                  {BallType::Arrow, 0}},
                 0, 0, 2);
    ASSERT_TRUE(m.hasBonus);
    EXPECT_GE(m.nextBonus, 2.0f);
    EXPECT_LE(m.nextBonus, 4.0f);
    std::map<BallType, int> seen;
    for (int i = 0; i < 4000; ++i)
        seen[m.GetBonusType()] += 1;
    // Checked before the lookups below, because operator[] would add a missing kind to the map.
    EXPECT_EQ(seen.size(), 2u) << "only kinds with a weight appear";
    // Bomb has weight 3 of a total of 4, hence 0.75; over 4000 draws the tolerance is more than
    // four standard deviations.
    EXPECT_NEAR(seen[BallType::Bomb] / 4000.0, 0.75, 0.03);
    EXPECT_NEAR(seen[BallType::Freeze] / 4000.0, 0.25, 0.03);
}

TEST(BonusWeights, NoRangeMeansNoTimedBonusBalls) {
    BonusManager m;
    m.Initialize({}, {}, 10, 10, 2);
    EXPECT_FALSE(m.hasBonus);
    EXPECT_EQ(m.chainBallPercent, 10) << "chained and question balls still come";
}

}  // namespace
}  // namespace pellix
