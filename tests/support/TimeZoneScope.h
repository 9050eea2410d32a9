#pragma once
// Sets the C library's time zone (TZ) for the life of the object and restores the previous
// setting after, for tests of local calendars with daylight saving. Needs the tzdata package.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace pellix::test {

class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneScope() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

    // Whether the zone database holds `zone` (a test skips without it rather than testing UTC).
    static bool Installed(const std::string& zone) {
        return std::filesystem::exists("/usr/share/zoneinfo/" + zone);
    }

private:
    std::optional<std::string> previous_;
};

}  // namespace pellix::test
