#pragma once
// The weekly (or fortnightly) window of a local event on the local calendar.
#include <cstdint>

#include "engine/core/Clock.h"
#include "liveops/LocalEvent.h"

namespace pellix {

// The calendar values of one look at the clock.
struct EventCalendar {
    engine::LocalDateTime local;  // the local date and time now
    int64_t now = 0;              // UTC seconds
    int weekday = 1;              // 1 = Monday ... 7 = Sunday
    int dayOfYear = 1;            // 1-based
    int64_t absoluteDay = 0;      // days from 1970-01-01 to the local date

    static EventCalendar From(const engine::Clock& clock);
};

struct EventPeriod {
    bool running = false;
    // The period's identity: the day of the year of its first day, 0 or negative when it began
    // in the previous year. The player record stores it in leDates.
    int32_t startDayOfYear = 0;
    int32_t daysLeft = 0;      // whole days after today, when running
    int64_t endTimestamp = 0;  // UTC seconds of the local midnight after its last day

    // The period of `event` that contains today or most recently began.
    static EventPeriod Of(const LocalEvent& event, const EventCalendar& calendar,
                          const engine::Clock& clock);
    // Whether a stored period start and a computed one name the same period. A period that began
    // in December is stored as a day near 365 and, from 1 January on, computed as a day near 0:
    // the two differ by the length of the previous year.
    static bool SamePeriod(int32_t stored, int32_t computed, int currentYear);
};

}  // namespace pellix
