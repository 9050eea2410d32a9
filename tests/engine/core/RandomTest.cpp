#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "engine/core/Random.h"

using namespace pellix::engine;

TEST(Random, MatchesThePcg32Reference) {
    // Published output of the PCG32 reference for initstate 42, initseq 54.
    RandomGenerator g;
    g.Seed(42, 54);
    const uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (uint32_t e : expected)
        EXPECT_EQ(g.NextUInt(), e);
}

TEST(Random, SameSeedSameSequence) {
    RandomGenerator a(1234), b(1234), c(1235);
    std::vector<int> sa, sb, sc;
    for (int i = 0; i < 50; ++i) {
        sa.push_back(a.Range(0, 1000));
        sb.push_back(b.Range(0, 1000));
        sc.push_back(c.Range(0, 1000));
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    // Reseeding restarts the sequence, floats included.
    a.Seed(77);
    float f1 = a.Range(0.0f, 1.0f);
    a.Seed(77);
    EXPECT_EQ(a.Range(0.0f, 1.0f), f1);
}

TEST(Random, DefaultInstanceIsSeedable) {
    Random::InitState(99);
    int x = Random::Range(0, 1 << 30);
    float y = Random::value();
    Random::InitState(99);
    EXPECT_EQ(Random::Range(0, 1 << 30), x);
    EXPECT_EQ(Random::value(), y);
}

TEST(Random, IntegerRangeExcludesMax) {
    RandomGenerator g(5);
    struct Case {
        int min, max;
    } cases[] = {{0, 5}, {-3, 0}, {10, 11}, {-7, 7}, {0, 2}};
    for (const auto& c : cases) {
        std::vector<int> seen(static_cast<size_t>(c.max - c.min), 0);
        for (int i = 0; i < 2000; ++i) {
            int v = g.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            ++seen[static_cast<size_t>(v - c.min)];
        }
        for (int count : seen)
            EXPECT_GT(count, 0) << c.min << ".." << c.max;
    }
    // An empty or reversed range gives min.
    EXPECT_EQ(g.Range(4, 4), 4);
    EXPECT_EQ(g.Range(9, 2), 9);
    // The widest range does not overflow.
    for (int i = 0; i < 100; ++i) {
        int v = g.Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
    }
}

TEST(Random, IntegerRangeIsUniform) {
    RandomGenerator g(2024);
    int counts[6] = {};
    const int n = 60000;
    for (int i = 0; i < n; ++i)
        ++counts[g.Range(0, 6)];
    for (int c : counts)
        EXPECT_NEAR(c, n / 6, 500);
}

TEST(Random, FloatRangeReachesBothEnds) {
    // The smallest accepted draw maps to exactly 0, the largest to exactly 1.
    ASSERT_TRUE(RandomGenerator::UnitFromDraw(1).has_value());
    EXPECT_EQ(*RandomGenerator::UnitFromDraw(1), 0.0f);
    ASSERT_TRUE(RandomGenerator::UnitFromDraw(UINT64_MAX).has_value());
    EXPECT_EQ(*RandomGenerator::UnitFromDraw(UINT64_MAX), 1.0f);
    EXPECT_EQ(*RandomGenerator::UnitFromDraw(UINT64_MAX / 2 + 1), 0.5f);
    // The few draws that would bias the lowest value are rejected.
    EXPECT_FALSE(RandomGenerator::UnitFromDraw(0).has_value());
    // Unit 0 and 1 give exactly min and max, whatever rounding the span would do.
    EXPECT_EQ(RandomGenerator::RangeFromUnit(0.1f, 0.7f, 0.0f), 0.1f);
    EXPECT_EQ(RandomGenerator::RangeFromUnit(0.1f, 0.7f, 1.0f), 0.7f);
    EXPECT_EQ(RandomGenerator::RangeFromUnit(-1.5f, 1.5f, 0.5f), 0.0f);
    EXPECT_EQ(RandomGenerator::RangeFromUnit(5.0f, 5.0f, 0.3f), 5.0f);
}

TEST(Random, FloatRangeStaysInsideAndCentres) {
    RandomGenerator g(3);
    double sum = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        float v = g.Range(-2.0f, 6.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 6.0f);
        sum += v;
        float u = g.value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_NEAR(sum / n, 2.0, 0.1);
    EXPECT_EQ(g.Range(3.0f, 3.0f), 3.0f);
    float r = g.Range(4.0f, 1.0f);  // reversed bounds still land between them
    EXPECT_GE(r, 1.0f);
    EXPECT_LE(r, 4.0f);
}
