#pragma once
// Wall clocks. Stored times are UTC Unix seconds; once-a-day features use the local calendar.
// The installed clock is process-wide: the system clock by default, a ManualClock in tests and
// in deterministic headless runs.
#include <cstdint>

namespace pellix::engine {

struct LocalDateTime {
    int year = 1970;
    int month = 1;      // 1-12
    int day = 1;        // 1-31
    int dayOfYear = 1;  // 1-366
    int hour = 0;       // 0-23
    int minute = 0;     // 0-59
    int second = 0;     // 0-59 (a leap second reads as 59)
    int dayOfWeek = 4;  // 0 = Sunday ... 6 = Saturday
};

class Clock {
public:
    virtual ~Clock() = default;
    // Whole seconds since 1970-01-01 00:00:00 UTC.
    virtual int64_t UtcNowSeconds() const = 0;
    // The same with the fraction.
    virtual double UtcNow() const = 0;
    virtual LocalDateTime LocalNow() const = 0;
    // The UTC second at which the local wall clock reads `local` (year, month, day, hour, minute,
    // second; a day or month past its end rolls over). Calendar arithmetic in local time (the
    // next midnight, a week ahead) goes through here: the zone's offset may differ on that day.
    virtual int64_t UtcFromLocal(const LocalDateTime& local) const = 0;
    // Monotonic seconds since the process (or the clock) started.
    virtual double RealtimeSinceStartup() const = 0;
    // Told the unscaled duration of each frame by the frame loop (a manual clock may follow it).
    virtual void OnFrame(double /*unscaledDt*/) {}

    // The installed clock.
    static Clock& Current();
    // Installs `clock` (not owned; must outlive its use). nullptr restores the system clock.
    static void Install(Clock* clock);

    // Calendar of `unixSeconds` shifted by `offsetSeconds` (the local zone's offset from UTC).
    static LocalDateTime CalendarFromUnix(int64_t unixSeconds, int64_t offsetSeconds = 0);
    // Seconds from 1970-01-01 00:00 to the wall-clock reading `date` in a zone without offset
    // (fields out of their range roll over, as in mktime).
    static int64_t UnixFromCalendar(const LocalDateTime& date);
    // The C library's local zone (TZ): the calendar of a UTC second and back.
    static LocalDateTime SystemZoneCalendar(int64_t unixSeconds);
    static int64_t SystemZoneUtcFromLocal(const LocalDateTime& local);
};

// The device's clocks: system UTC, the C library's local time zone, steady time since start.
class SystemClock final : public Clock {
public:
    SystemClock();
    int64_t UtcNowSeconds() const override;
    double UtcNow() const override;
    LocalDateTime LocalNow() const override;
    int64_t UtcFromLocal(const LocalDateTime& local) const override;
    double RealtimeSinceStartup() const override;

private:
    int64_t startNanos_;
};

// A clock that moves only when told: set or advance the UTC time, choose the local zone offset,
// and optionally let it advance with every frame (deterministic headless runs).
class ManualClock final : public Clock {
public:
    explicit ManualClock(double utcSeconds = 1700000000.0, int64_t localOffsetSeconds = 0)
        : utc_(utcSeconds), offset_(localOffsetSeconds) {}

    int64_t UtcNowSeconds() const override;
    double UtcNow() const override { return utc_; }
    LocalDateTime LocalNow() const override;
    int64_t UtcFromLocal(const LocalDateTime& local) const override;
    double RealtimeSinceStartup() const override { return realtime_; }
    void OnFrame(double unscaledDt) override;

    void SetUtc(double utcSeconds) { utc_ = utcSeconds; }
    void SetLocalOffset(int64_t seconds) { offset_ = seconds; }
    // When set, local time follows the C library's zone (TZ, with its daylight-saving rules)
    // instead of the fixed offset: for tests of what happens across a clock change.
    void UseSystemZone(bool use) { systemZone_ = use; }
    void SetRealtime(double seconds) { realtime_ = seconds; }
    // Moves UTC and realtime forward together.
    void Advance(double seconds);
    // When set, every frame advances the clock by that frame's duration.
    void SetFollowFrames(bool follow) { followFrames_ = follow; }

private:
    double utc_;
    int64_t offset_;
    double realtime_ = 0.0;
    bool followFrames_ = false;
    bool systemZone_ = false;
};

}  // namespace pellix::engine
