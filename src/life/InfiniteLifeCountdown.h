#pragma once
#include <cstdint>
#include <string>

namespace pellix {

// The infinite-life counter: shows whole hours and minutes, changes once a minute, and ends
// one second after its minutes run out.
class InfiniteLifeCountdown {
public:
    explicit InfiniteLifeCountdown(int32_t secondsLeft = 0);

    // "25m" or "1h 5m" with the hour and minute words of the current language (the words carry
    // any spacing).
    std::string Text(const std::string& hourWord, const std::string& minuteWord) const;
    // One second passed. Returns true when the displayed minute changes or the period ends;
    // ended() tells which.
    bool Tick();
    bool ended() const { return ended_; }

    int32_t hours() const { return hours_; }
    int32_t minutes() const { return minutes_; }

private:
    int32_t hours_ = 0;
    int32_t minutes_ = 0;
    int32_t seconds_ = 0;
    bool ended_ = false;
};

}  // namespace pellix
