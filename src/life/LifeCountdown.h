#pragma once
// The minutes:seconds counter the life display and the life popup tick once per second while a
// life is refilling. It only counts; what arrives with a life is the caller's business.
#include <cstdint>
#include <string>

namespace pellix {

class LifeCountdown {
public:
    explicit LifeCountdown(int32_t secondsLeft = 0);

    // "19:05", "0:07": minutes as they are, seconds with two digits. 0:00 is never shown: the
    // tick after 0:01 is the arrival.
    std::string Text() const;
    // One second passed. True when a life arrives with it; the counter is then left at 0:00
    // until Restart.
    bool Tick();
    // The next interval, counted from its full length.
    void Restart(int32_t minutes);

    int32_t minutes() const { return minutes_; }
    int32_t seconds() const { return seconds_; }

private:
    int32_t minutes_ = 0;
    int32_t seconds_ = 0;
};

}  // namespace pellix
