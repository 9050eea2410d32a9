/*
 * Converts between UTC seconds and calendar fields, and implements the two clocks that depend on
 * those conversions. A fixed offset goes through plain integer arithmetic on day counts, while the
 * system's zone goes through the C library, which falls back to that arithmetic when it fails.
 * Clock::Current reads the process-wide pointer that Install writes, and a null pointer selects
 * the built-in SystemClock.
 */
#include "engine/core/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace pellix::engine {
namespace {

// Steady time does not jump when the wall clock is set, so the difference of two readings is
// elapsed time; a single reading has no calendar meaning.
int64_t SteadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Taken when the library's statics are set up, i.e. at process start.
const int64_t kProcessStartNanos = SteadyNanos();

// Returns a reference so that Install can assign through it. As a function-local static it is also
// usable from another source file's static initialisers.
Clock*& Installed() {
    static Clock* clock = nullptr;
    return clock;
}

// Division rounding towards minus infinity, where C++ truncates towards zero: -1 / 86400 is 0, but
// the second before 1970 belongs to day -1. The divisor must not be zero.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool IsLeap(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

Clock& Clock::Current() {
    static SystemClock system;
    Clock* c = Installed();
    return c ? *c : system;
}

void Clock::Install(Clock* clock) {
    Installed() = clock;
}

LocalDateTime Clock::CalendarFromUnix(int64_t unixSeconds, int64_t offsetSeconds) {
    int64_t t = unixSeconds + offsetSeconds;
    // For t = -1 this gives day -1 and leaves 86399 seconds, which read as 23:59:59; truncation
    // would leave a negative time of day.
    int64_t days = FloorDiv(t, 86400);
    int64_t secs = t - days * 86400;
    LocalDateTime out;
    out.hour = static_cast<int>(secs / 3600);
    out.minute = static_cast<int>(secs / 60 % 60);
    out.second = static_cast<int>(secs % 60);
    // 1970-01-01 was a Thursday.
    out.dayOfWeek = static_cast<int>(((days % 7) + 7 + 4) % 7);
    // Civil date from a day count (proleptic Gregorian calendar, eras of 400 years).
    int64_t z = days + 719468;
    // The shift above counts days from 1 March of year 0, so a leap day is the last day of its
    // counted year. 146097 is the number of days in 400 years.
    int64_t era = FloorDiv(z, 146097);
    int64_t doe = z - era * 146097;
    // Takes the leap days out of the day count, so that dividing by 365 gives the year within the
    // era. For 1970-01-01, doe is 135080 and yoe is 369, that is, the counted year 1969.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0; five of them from March span 153 days. Day 306 of the counted
    // year gives mp 10 and d 1, which is 1 January.
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the counted year that began the March before, so their civil year
    // is one higher.
    if (m <= 2) ++y;
    out.year = static_cast<int>(y);
    out.month = static_cast<int>(m);
    out.day = static_cast<int>(d);
    static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    out.dayOfYear = kDaysBefore[m - 1] + static_cast<int>(d) + (m > 2 && IsLeap(y) ? 1 : 0);
    return out;
}

int64_t Clock::UnixFromCalendar(const LocalDateTime& date) {
    // Months past the year's end roll into the next year, then days from a civil date (the
    // inverse of CalendarFromUnix's era arithmetic); days past the month's end simply add on.
    int64_t y = date.year;
    int64_t m0 = static_cast<int64_t>(date.month) - 1;
    // Floor division also carries months below 1: month 14 becomes February of the next year,
    // month 0 December of the year before.
    y += FloorDiv(m0, 12);
    const int64_t m = m0 - FloorDiv(m0, 12) * 12 + 1;
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t mp = m > 2 ? m - 3 : m + 9;
    // The day is added without a range check, so 32 January lands on 1 February. The date's
    // dayOfYear and dayOfWeek are not read.
    const int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days = era * 146097 + doe - 719468;
    return days * 86400 + static_cast<int64_t>(date.hour) * 3600 +
           static_cast<int64_t>(date.minute) * 60 + date.second;
}

LocalDateTime Clock::SystemZoneCalendar(int64_t unixSeconds) {
    std::time_t now = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // When the library cannot convert the time, the result is the UTC calendar.
    if (!localtime_r(&now, &tm)) return CalendarFromUnix(unixSeconds);
    LocalDateTime out;
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.dayOfYear = tm.tm_yday + 1;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    out.dayOfWeek = tm.tm_wday;
    return out;
}

int64_t Clock::SystemZoneUtcFromLocal(const LocalDateTime& local) {
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    tm.tm_isdst = -1;  // let the zone's rules say whether daylight saving applies that day
    // mktime also normalises fields past their range, which gives the roll-over that callers rely
    // on for the next midnight or a week ahead.
    const std::time_t t = mktime(&tm);
    // On failure the fields are read as UTC, matching the fallback in SystemZoneCalendar.
    if (t == static_cast<std::time_t>(-1)) return UnixFromCalendar(local);
    return static_cast<int64_t>(t);
}

SystemClock::SystemClock() : startNanos_(kProcessStartNanos) {}

int64_t SystemClock::UtcNowSeconds() const {
    // Floor and not a bare cast, which would round times before 1970 up: -0.5 must give -1.
    return static_cast<int64_t>(std::floor(UtcNow()));
}

double SystemClock::UtcNow() const {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

LocalDateTime SystemClock::LocalNow() const {
    return SystemZoneCalendar(static_cast<int64_t>(std::time(nullptr)));
}

int64_t SystemClock::UtcFromLocal(const LocalDateTime& local) const {
    return SystemZoneUtcFromLocal(local);
}

double SystemClock::RealtimeSinceStartup() const {
    // Subtracts as integers first, so the double holds only the small difference and keeps its
    // precision.
    return static_cast<double>(SteadyNanos() - startNanos_) * 1e-9;
}

int64_t ManualClock::UtcNowSeconds() const {
    return static_cast<int64_t>(std::floor(utc_));
}

LocalDateTime ManualClock::LocalNow() const {
    if (systemZone_) return SystemZoneCalendar(UtcNowSeconds());
    return CalendarFromUnix(UtcNowSeconds(), offset_);
}

int64_t ManualClock::UtcFromLocal(const LocalDateTime& local) const {
    if (systemZone_) return SystemZoneUtcFromLocal(local);
    // Inverse of LocalNow's shift: with an offset of 3600, 01:00 on 1970-01-01 is UTC second 0.
    return UnixFromCalendar(local) - offset_;
}

void ManualClock::Advance(double seconds) {
    utc_ += seconds;
    realtime_ += seconds;
}

void ManualClock::OnFrame(double unscaledDt) {
    if (followFrames_) Advance(unscaledDt);
}

}  // namespace pellix::engine
