/*
 * Checks frame time, the replaceable process-wide clock and the arithmetic between Unix seconds
 * and calendar dates. Time::Advance takes the length of one frame, updates the scaled and unscaled
 * counters and moves an installed ManualClock that follows frames. Time and the installed clock
 * are shared by the whole process, so a test that changes them has to put them back.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <limits>

#include "engine/core/Clock.h"
#include "engine/core/Time.h"
#include "support/TimeZoneScope.h"

using namespace pellix::engine;

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    void TearDown() override {
        Time::Reset();
        // The installed clock is a local of a test body, so its address must not stay installed
        // for the tests that follow.
        Clock::Install(nullptr);
    }
};

TEST_F(TimeTest, AdvanceAccumulatesScaledAndUnscaled) {
    EXPECT_EQ(Time::frameCount(), 0u);
    Time::Advance(0.25f);
    Time::Advance(0.125f);
    EXPECT_EQ(Time::frameCount(), 2u);
    EXPECT_EQ(Time::deltaTime(), 0.125f);
    EXPECT_EQ(Time::unscaledDeltaTime(), 0.125f);
    // 0.25 + 0.125 is exact in binary, so the sum can be compared without a tolerance.
    EXPECT_EQ(Time::time(), 0.375f);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(TimeTest, LongAndBadFramesAreBounded) {
    // A stall of 5 s moves the scaled clock by the cap only; the unscaled one sees it all.
    Time::Advance(5.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), Time::maximumDeltaTime());
    EXPECT_EQ(Time::unscaledDeltaTime(), 5.0f);
    EXPECT_EQ(Time::unscaledTime(), 5.0f);
    // A negative or NaN length counts as a frame of zero length: the deltas are 0, yet frameCount
    // still reaches 3.
    Time::Advance(-1.0f);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    Time::Advance(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_EQ(Time::frameCount(), 3u);
}

TEST_F(TimeTest, RealtimeComesFromTheInstalledClock) {
    ManualClock clock(1000.0);
    clock.SetFollowFrames(true);
    Clock::Install(&clock);
    Time::Advance(2.0f);  // the real clock follows the whole frame, uncapped
    Time::Advance(0.25f);
    // Realtime counts from the clock's start, 2.0 + 0.25, while UtcNow adds the same amount to the
    // initial 1000.
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 2.25);
    EXPECT_DOUBLE_EQ(Clock::Current().UtcNow(), 1002.25);
    // With following off, the next frame of 1 s leaves the clock at 2.25.
    clock.SetFollowFrames(false);
    Time::Advance(1.0f);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 2.25);
}

TEST(Clock, CalendarFromUnix) {
    struct Case {
        int64_t unix, offset;
        // Day of year starts at 1, so 29 February is 31 + 29 = 60. Day of week starts at 0 for
        // Sunday, so Thursday 1 January 1970 is 4.
        int year, month, day, doy, hour, minute, second, dow;
    } cases[] = {
        {0, 0, 1970, 1, 1, 1, 0, 0, 0, 4},
        {951782400, 0, 2000, 2, 29, 60, 0, 0, 0, 2},
        {1704067199, 0, 2023, 12, 31, 365, 23, 59, 59, 0},
        {1735603200, 0, 2024, 12, 31, 366, 0, 0, 0, 2},
        {1700000000, 0, 2023, 11, 14, 318, 22, 13, 20, 2},
        // A zone two hours ahead is already on the next day.
        {1700000000, 7200, 2023, 11, 15, 319, 0, 13, 20, 3},
        {1700000000, -80000, 2023, 11, 14, 318, 0, 0, 0, 2},
        {-1, 0, 1969, 12, 31, 365, 23, 59, 59, 3},
    };
    for (const auto& c : cases) {
        // The offset shifts the seconds before they are split into fields. 22:13:20 is 80000
        // seconds into its day, so an offset of -80000 lands exactly on midnight of the same date.
        // The input -1 needs a division that rounds down to reach 31 December 1969.
        LocalDateTime d = Clock::CalendarFromUnix(c.unix, c.offset);
        EXPECT_EQ(d.year, c.year) << c.unix;
        EXPECT_EQ(d.month, c.month) << c.unix;
        EXPECT_EQ(d.day, c.day) << c.unix;
        EXPECT_EQ(d.dayOfYear, c.doy) << c.unix;
        EXPECT_EQ(d.hour, c.hour) << c.unix;
        EXPECT_EQ(d.minute, c.minute) << c.unix;
        EXPECT_EQ(d.second, c.second) << c.unix;
        EXPECT_EQ(d.dayOfWeek, c.dow) << c.unix;
    }
}

TEST(Clock, ManualClockIsSettableAndInstalledProcessWide) {
    ManualClock clock(1700000000.5, 3600);
    Clock::Install(&clock);
    // The whole-second reading drops the half second that UtcNow keeps.
    EXPECT_EQ(Clock::Current().UtcNowSeconds(), 1700000000);
    EXPECT_DOUBLE_EQ(Clock::Current().UtcNow(), 1700000000.5);
    // 22:13:20 UTC plus the offset of 3600 s is 23:13:20; one more hour below crosses midnight
    // into day 319.
    EXPECT_EQ(Clock::Current().LocalNow().hour, 23);
    clock.Advance(3600);
    EXPECT_EQ(Clock::Current().LocalNow().dayOfYear, 319);
    clock.SetUtc(0);
    clock.SetLocalOffset(0);
    EXPECT_EQ(Clock::Current().LocalNow().year, 1970);
    // This test has no fixture to clean up after it, so it removes its local clock itself.
    Clock::Install(nullptr);
    EXPECT_NE(&Clock::Current(), &clock);
}

TEST(Clock, SystemClockAgreesWithTheCLibrary) {
    SystemClock sys;
    int64_t before = static_cast<int64_t>(std::time(nullptr));
    int64_t now = sys.UtcNowSeconds();
    EXPECT_GE(now, before);
    // Leaves room for the second to tick over between the two readings.
    EXPECT_LE(now, before + 2);
    LocalDateTime d = sys.LocalNow();
    EXPECT_GE(d.year, 2024);
    EXPECT_GE(d.dayOfYear, 1);
    EXPECT_LE(d.dayOfYear, 366);
    double r1 = sys.RealtimeSinceStartup();
    double r2 = sys.RealtimeSinceStartup();
    EXPECT_GE(r2, r1);
    EXPECT_GE(r1, 0.0);
}

TEST(Clock, UnixFromCalendarInvertsCalendarFromUnixAndRollsOver) {
    for (int64_t unix : {int64_t{0}, int64_t{951782400}, int64_t{1704067199}, int64_t{1735603200},
                         int64_t{1700000000}, int64_t{-1}, int64_t{4102444800}}) {
        EXPECT_EQ(Clock::UnixFromCalendar(Clock::CalendarFromUnix(unix)), unix) << unix;
    }
    // 32 December is 1 January of the next year; month 13 is January too.
    LocalDateTime d;
    d.year = 2025, d.month = 12, d.day = 32;
    EXPECT_EQ(Clock::UnixFromCalendar(d), 1767225600);  // 2026-01-01 00:00 UTC
    d.month = 13, d.day = 1;
    EXPECT_EQ(Clock::UnixFromCalendar(d), 1767225600);
}

TEST(Clock, ManualClockConvertsLocalTimesWithItsOffsetOrTheSystemZone) {
    LocalDateTime midnight;
    midnight.year = 2026, midnight.month = 10, midnight.day = 26;  // Monday after the change
    ManualClock clock(1792836000.0, 7200);
    // 1792972800 is this midnight read as UTC. A zone two hours ahead gets there 7200 s earlier.
    EXPECT_EQ(clock.UtcFromLocal(midnight), 1792972800 - 7200);
    if (!pellix::test::TimeZoneScope::Installed("Europe/Paris")) GTEST_SKIP() << "no tzdata";
    pellix::test::TimeZoneScope paris("Europe/Paris");
    // The clock still stands on 24 October, in summer time, so the offset has to come from the
    // date being converted and not from the current time.
    clock.UseSystemZone(true);
    // Summer time (UTC+2) ends on Sunday 25 October 2026: Monday's midnight is at UTC+1.
    EXPECT_EQ(clock.UtcFromLocal(midnight), 1792972800 - 3600);
    clock.SetUtc(1792836000.0);  // 2026-10-24 10:00 UTC, noon in Paris
    EXPECT_EQ(clock.LocalNow().hour, 12);
    clock.SetUtc(1792836000.0 + 86400 * 2);  // two days on: winter time
    EXPECT_EQ(clock.LocalNow().hour, 11);
}
