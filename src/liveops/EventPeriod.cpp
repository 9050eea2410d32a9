#include "liveops/EventPeriod.h"

namespace pellix {
namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

int DaysInYear(int year) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 366 : 365;
}

}  // namespace

EventCalendar EventCalendar::From(const engine::Clock& clock) {
    EventCalendar c;
    c.now = clock.UtcNowSeconds();
    c.local = clock.LocalNow();
    c.weekday = (c.local.dayOfWeek + 6) % 7 + 1;
    c.dayOfYear = c.local.dayOfYear;
    engine::LocalDateTime midnight = c.local;
    midnight.hour = midnight.minute = midnight.second = 0;
    c.absoluteDay = FloorDiv(engine::Clock::UnixFromCalendar(midnight), 86400);
    return c;
}

EventPeriod EventPeriod::Of(const LocalEvent& event, const EventCalendar& c,
                            const engine::Clock& clock) {
    EventPeriod p;
    const int w = event.dayOfWeek;
    const int n = event.eventLengthInDays;
    const int T = c.weekday;
    int64_t startDay = c.absoluteDay;  // the period's first day, counted from 1970
    int left = 0;
    if (w <= 0) {
        // A new period every day: it ends at tonight's midnight.
        p.startDayOfYear = c.dayOfYear;
        p.running = n > 0;
        left = 0;
    } else if (w <= T) {
        p.startDayOfYear = c.dayOfYear - (T - w);
        startDay -= T - w;
        p.running = T <= w + n - 1;
        left = w + n - 1 - T;
    } else {
        // The occurrence of weekday w in the previous week.
        p.startDayOfYear = c.dayOfYear - (T - w) - 7;
        startDay -= T - w + 7;
        p.running = T <= w + n - 8;
        left = w + n - 8 - T;
    }
    // Fortnightly events alternate by the week of their start, counted on the absolute day
    // number: the parity then stays put for the whole period and across a year end.
    if (w > 0 && event.every2Weeks) {
        const bool evenWeek = FloorDiv(startDay, 7) % 2 == 0;
        p.running = p.running && evenWeek == event.everyEvenWeek;
    }
    if (!p.running) return p;
    p.daysLeft = left;
    // Midnight is taken from the calendar: on the day of a clock change a day is 23 or 25 hours.
    engine::LocalDateTime end = c.local;
    end.day += left + 1;
    end.hour = end.minute = end.second = 0;
    p.endTimestamp = clock.UtcFromLocal(end);
    return p;
}

bool EventPeriod::SamePeriod(int32_t stored, int32_t computed, int currentYear) {
    return stored == computed ||
           static_cast<int64_t>(stored) - computed == DaysInYear(currentYear - 1);
}

}  // namespace pellix
