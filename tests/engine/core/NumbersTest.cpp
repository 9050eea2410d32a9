/*
 * Checks rounding, parsing and formatting of numbers against fixed inputs. Parsing returns an
 * optional, so refused text gives an empty result and not a zero.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "engine/core/Numbers.h"

using namespace pellix::engine;

TEST(Numbers, RoundHalfEven) {
    // Only an exact tie goes to the even neighbour: 2.5 gives 2, but 2.5001 gives 3.
    struct Case {
        double in;
        int64_t out;
    } cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4}, {-0.5, 0}, {-1.5, -2},
                 {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {7.0, 7}, {-7.2, -7}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(Numbers, ParseFloatIgnoresCommaLocale) {
    // A comma-decimal C locale must not change how a point-decimal text reads.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because the next setlocale call may overwrite the string it returned.
    std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(ParseFloat("0.25"), 0.25f);
    EXPECT_EQ(ParseFloat(" -1.5e2 "), -150.0f);
    EXPECT_FALSE(ParseFloat("0,25").has_value());
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Numbers, ParseRejectsJunk) {
    for (const char* bad : {"", " ", "abc", "1.2.3", "12x", "nan", "inf", "--1"}) {
        EXPECT_FALSE(ParseFloat(bad).has_value()) << bad;
        EXPECT_FALSE(ParseInt(bad).has_value()) << bad;
    }
    EXPECT_FALSE(ParseInt("1.5").has_value());
    // Above 2147483647, the largest 32-bit value: refused, not wrapped or clamped.
    EXPECT_FALSE(ParseInt("99999999999").has_value());
    EXPECT_EQ(ParseInt("+42"), 42);
    EXPECT_EQ(ParseInt("-7"), -7);
}

TEST(Numbers, FloatShortestForm) {
    EXPECT_EQ(FormatFloat(0.1f), "0.1");
    EXPECT_EQ(FormatFloat(1.0f), "1");
    EXPECT_EQ(FormatFloat(-2.75f), "-2.75");
    // Plain widening of 0.1f gives about 0.10000000149, which is not the double 0.1.
    EXPECT_EQ(FloatForJson(0.1f), 0.1);
    EXPECT_EQ(static_cast<float>(FloatForJson(3.14159f)), 3.14159f);
}
