// The period of an event on the local calendar: start day, days left, end time, fortnights.
#include <gtest/gtest.h>

#include "LiveOpsFixture.h"
#include "liveops/EventPeriod.h"
#include "support/TimeZoneScope.h"

using namespace pellix;
using pellix::testing::At;

namespace {

EventPeriod PeriodOn(const LocalEvent& e, const engine::Clock& clock) {
    return EventPeriod::Of(e, EventCalendar::From(clock), clock);
}

LocalEvent Weekly(int dayOfWeek, int length, bool every2Weeks = false, bool even = false) {
    LocalEvent e = pellix::testing::Event(LocalEventType::Bomb, 10, dayOfWeek, length);
    e.every2Weeks = every2Weeks;
    e.everyEvenWeek = even;
    return e;
}

}  // namespace

TEST(EventPeriod, WeeklyPeriodsOnSeveralWeekdaysAndAcrossTheYearEnd) {
    struct Case {
        const char* what;
        int year, month, day;  // today, at noon
        int dayOfWeek, length;
        bool running;
        int start, daysLeft;
        int endYear, endMonth, endDay;  // local midnight that ends it
    } cases[] = {
        // 9 January 2026 is a Friday.
        {"Friday event on its Friday", 2026, 1, 9, 5, 3, true, 9, 2, 2026, 1, 12},
        {"Friday event on its Sunday", 2026, 1, 11, 5, 3, true, 9, 0, 2026, 1, 12},
        {"Friday event on Monday", 2026, 1, 12, 5, 3, false, 9, 0, 0, 0, 0},
        {"Sunday event on Monday", 2026, 1, 12, 7, 3, true, 11, 1, 2026, 1, 14},
        {"Sunday event on Wednesday", 2026, 1, 14, 7, 3, false, 11, 0, 0, 0, 0},
        {"Monday week on Monday", 2026, 1, 12, 1, 7, true, 12, 6, 2026, 1, 19},
        {"Monday week on Sunday", 2026, 1, 18, 1, 7, true, 12, 0, 2026, 1, 19},
        {"daily event", 2026, 1, 14, 0, 1, true, 14, 0, 2026, 1, 15},
        // 29 December 2025 is a Monday: day 363; from 1 January on the same period is day -2.
        {"week begun in December, in December", 2025, 12, 29, 1, 7, true, 363, 6, 2026, 1, 5},
        {"week begun in December, in January", 2026, 1, 1, 1, 7, true, -2, 3, 2026, 1, 5},
        {"week begun in December, its last day", 2026, 1, 4, 1, 7, true, -2, 0, 2026, 1, 5},
        {"Saturday event on New Year's Eve", 2025, 12, 31, 6, 3, false, 361, 0, 0, 0, 0},
        {"Wednesday event over New Year", 2026, 1, 2, 3, 3, true, 0, 0, 2026, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::ManualClock clock(static_cast<double>(At(c.year, c.month, c.day)));
        const EventPeriod p = PeriodOn(Weekly(c.dayOfWeek, c.length), clock);
        EXPECT_EQ(p.running, c.running);
        EXPECT_EQ(p.startDayOfYear, c.start);
        if (!c.running) continue;
        EXPECT_EQ(p.daysLeft, c.daysLeft);
        EXPECT_EQ(p.endTimestamp, At(c.endYear, c.endMonth, c.endDay, 0));
    }
}

TEST(EventPeriod, AStartFromDecemberAndItsJanuaryFormAreOnePeriod) {
    EXPECT_TRUE(EventPeriod::SamePeriod(363, -2, 2026));  // 2025 has 365 days
    EXPECT_TRUE(EventPeriod::SamePeriod(364, -2, 2025));  // 2024 has 366
    EXPECT_TRUE(EventPeriod::SamePeriod(12, 12, 2026));
    EXPECT_FALSE(EventPeriod::SamePeriod(363, -2, 2025));
    EXPECT_FALSE(EventPeriod::SamePeriod(-2, 363, 2026));  // a year on is a new period
    EXPECT_FALSE(EventPeriod::SamePeriod(5, 12, 2026));
}

TEST(EventPeriod, AFortnightlyEventRunsOnEveryDayOfItsPeriodAndAlternatesWeeks) {
    // Mondays from 15 December 2025 on, over the year end; each period runs Monday-Wednesday
    // (under a day-of-the-year parity the week of 12 January flipped on its Wednesday).
    for (bool even : {false, true}) {
        SCOPED_TRACE(even ? "even weeks" : "odd weeks");
        const LocalEvent e = Weekly(1, 3, true, even);
        std::optional<bool> previousWeek;
        for (int week = 0; week < 8; ++week) {
            const int64_t monday = At(2025, 12, 15) + int64_t{week} * 7 * 86400;
            engine::ManualClock clock(static_cast<double>(monday));
            const bool runs = PeriodOn(e, clock).running;
            for (int day = 1; day < 3; ++day) {
                clock.SetUtc(static_cast<double>(monday + day * 86400));
                EXPECT_EQ(PeriodOn(e, clock).running, runs) << "week " << week << " day " << day;
            }
            if (previousWeek) {
                EXPECT_NE(runs, *previousWeek) << "week " << week;
            }
            previousWeek = runs;
        }
    }
    // A period that began in the previous week (Saturday-Monday) keeps its week's flag too.
    const LocalEvent weekend = Weekly(6, 3, true, true);
    for (int week = 0; week < 4; ++week) {
        const int64_t saturday = At(2026, 1, 3) + int64_t{week} * 7 * 86400;
        engine::ManualClock clock(static_cast<double>(saturday));
        const bool runs = PeriodOn(weekend, clock).running;
        clock.SetUtc(static_cast<double>(saturday + 2 * 86400));
        EXPECT_EQ(PeriodOn(weekend, clock).running, runs) << "week " << week;
    }
}

TEST(EventPeriod, EndsAtLocalMidnightAcrossDaylightSavingChanges) {
    if (!test::TimeZoneScope::Installed("Europe/Paris")) GTEST_SKIP() << "no tzdata";
    test::TimeZoneScope paris("Europe/Paris");
    engine::ManualClock clock;
    clock.UseSystemZone(true);
    // Friday-Sunday events. Summer time ends on Sunday 25 October 2026 (UTC+2 -> UTC+1) and
    // begins on Sunday 29 March 2026 (UTC+1 -> UTC+2).
    struct Case {
        const char* what;
        int64_t nowUtc;
        int64_t endUtc;  // Monday 00:00 in Paris
    } cases[] = {
        {"autumn, Friday noon", At(2026, 10, 23, 10), At(2026, 10, 26, 0) - 3600},
        {"autumn, Sunday 23:30", At(2026, 10, 25, 22, 30), At(2026, 10, 26, 0) - 3600},
        {"spring, Friday noon", At(2026, 3, 27, 11), At(2026, 3, 30, 0) - 7200},
        {"spring, Saturday night", At(2026, 3, 28, 22, 59), At(2026, 3, 30, 0) - 7200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clock.SetUtc(static_cast<double>(c.nowUtc));
        const EventPeriod p = PeriodOn(Weekly(5, 3), clock);
        ASSERT_TRUE(p.running);
        EXPECT_EQ(p.endTimestamp, c.endUtc);
    }
}
