/*
 * Splits a number of seconds into hours, minutes and seconds, then counts them down in place, so
 * the text needs renewing only when a minute is borrowed.
 */
#include "life/InfiniteLifeCountdown.h"

#include <algorithm>

namespace pellix {

InfiniteLifeCountdown::InfiniteLifeCountdown(int32_t secondsLeft) {
    secondsLeft = std::max(secondsLeft, 0);
    seconds_ = secondsLeft % 60;
    hours_ = secondsLeft / 3600;
    // 3900 seconds give hours 1 and minutes 65 - 60 = 5.
    minutes_ = secondsLeft / 60 - 60 * hours_;
}

std::string InfiniteLifeCountdown::Text(const std::string& hourWord,
                                        const std::string& minuteWord) const {
    if (hours_ <= 0) return std::to_string(minutes_) + minuteWord;
    return std::to_string(hours_) + hourWord + std::to_string(minutes_) + minuteWord;
}

bool InfiniteLifeCountdown::Tick() {
    if (ended_) return false;
    // The label stays for the seconds of the current minute, 0 included.
    seconds_ -= 1;
    if (seconds_ >= 0) return false;
    // Nothing is left to borrow from: a count at 0h 0m 0s ends on its next tick.
    if (minutes_ == 0 && hours_ == 0) {
        ended_ = true;
        return true;
    }
    seconds_ = 59;
    if (minutes_ == 0) {
        minutes_ = 59;
        hours_ -= 1;
    } else {
        minutes_ -= 1;
    }
    return true;
}

}  // namespace pellix
