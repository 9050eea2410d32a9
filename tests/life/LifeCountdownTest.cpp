/*
 * Drives the two life timers by hand, one Tick per second, and checks label and return value on
 * the way, with no clock or engine running. LifeCountdown's Tick returns true when a life arrives,
 * and Restart then begins the next interval, given in minutes. InfiniteLifeCountdown's Tick
 * returns true when the minute on the label changes, while ended() tells that the time is up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "life/InfiniteLifeCountdown.h"
#include "life/LifeCountdown.h"

namespace pellix {
namespace {

TEST(LifeCountdown, TextAndTicks) {
    struct Case {
        int32_t secondsLeft;
        const char* text;
        const char* afterOneTick;  // "" when a life arrives with that tick
    };
    // Zero and negative seconds both show "0:00" and bring the life on the first tick.
    const Case cases[] = {
        {1145, "19:05", "19:04"}, {7, "0:07", "0:06"}, {60, "1:00", "0:59"},
        {61, "1:01", "1:00"},     {2, "0:02", "0:01"}, {1, "0:01", ""},
        {1300, "21:40", "21:39"},  // more than one interval: the clock was set back
        {0, "0:00", ""},          {-5, "0:00", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondsLeft);
        LifeCountdown countdown(c.secondsLeft);
        EXPECT_EQ(countdown.Text(), c.text);
        const bool arrived = countdown.Tick();
        EXPECT_EQ(arrived, std::string(c.afterOneTick).empty());
        // Once a life has arrived the text isn't checked, as the caller is expected to restart.
        if (!arrived) {
            EXPECT_EQ(countdown.Text(), c.afterOneTick);
        }
    }
}

TEST(LifeCountdown, ZeroIsNeverShownAndTheNextIntervalStartsFull) {
    LifeCountdown countdown(3);
    std::vector<std::string> shown;
    int ticks = 0;
    for (;;) {
        shown.push_back(countdown.Text());
        ++ticks;
        if (countdown.Tick()) break;
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"0:03", "0:02", "0:01"}));
    EXPECT_EQ(ticks, 3);
    countdown.Restart(20);
    EXPECT_EQ(countdown.Text(), "20:00");
    EXPECT_FALSE(countdown.Tick());
    EXPECT_EQ(countdown.Text(), "19:59");
}

TEST(InfiniteLifeCountdown, ShowsHoursAndMinutesAndChangesOncePerMinute) {
    struct Case {
        int32_t secondsLeft;
        const char* text;
    };
    // Seconds are dropped, not rounded: 1855 gives "30m". The hour part appears only from 3600 on.
    const Case cases[] = {
        {30 * 60 + 55, "30m"}, {3900, "1h 5m"}, {7200, "2h 0m"}, {59, "0m"}, {3599, "59m"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InfiniteLifeCountdown(c.secondsLeft).Text("h ", "m"), c.text) << c.secondsLeft;
    }

    // 1h 0m 2s: the label holds for the three seconds 2, 1, 0, then drops to 59 minutes.
    InfiniteLifeCountdown countdown(3602);
    EXPECT_FALSE(countdown.Tick());
    EXPECT_FALSE(countdown.Tick());
    EXPECT_TRUE(countdown.Tick());
    EXPECT_FALSE(countdown.ended());
    EXPECT_EQ(countdown.Text("h ", "m"), "59m");
}

TEST(InfiniteLifeCountdown, EndsOneSecondAfterTheLastMinute) {
    InfiniteLifeCountdown countdown(65);
    int ticks = 0;
    // The limit of 1000 turns a countdown that never ends into a failure instead of a hang.
    while (!countdown.ended() && ticks < 1000) {
        countdown.Tick();
        ++ticks;
    }
    // 6 seconds on "1m", 60 on "0m".
    EXPECT_EQ(ticks, 66);
    // A tick after the end reports no further change.
    EXPECT_FALSE(countdown.Tick());
}

}  // namespace
}  // namespace pellix
