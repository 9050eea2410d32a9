/*
 * Holds minutes and seconds that Tick lowers by one second, stopping at 0:00 to report an arrival.
 */
#include "life/LifeCountdown.h"

#include <algorithm>

namespace pellix {

LifeCountdown::LifeCountdown(int32_t secondsLeft) {
    secondsLeft = std::max(secondsLeft, 0);
    seconds_ = secondsLeft % 60;
    minutes_ = secondsLeft / 60;
}

std::string LifeCountdown::Text() const {
    std::string text = std::to_string(minutes_);
    text += ':';
    if (seconds_ < 10) text += '0';
    text += std::to_string(seconds_);
    return text;
}

bool LifeCountdown::Tick() {
    seconds_ -= 1;
    // From 0:01 the tick reaches 0 and reports; a start at 0:00 gives -1, which is put back to 0.
    if (seconds_ <= 0 && minutes_ == 0) {
        seconds_ = 0;
        return true;
    }
    if (seconds_ < 0) {
        seconds_ = 59;
        minutes_ -= 1;
    }
    return false;
}

void LifeCountdown::Restart(int32_t minutes) {
    seconds_ = 0;
    minutes_ = minutes;
}

}  // namespace pellix
