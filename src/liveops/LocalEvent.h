#pragma once
// One local event as the designers author it (a record of LiveOpsSettings::localEvents): when it
// runs, what it counts, how many are needed and what it pays.
#include <cstdint>
#include <string>

#include "liveops/LocalEventType.h"

namespace pellix {

struct LocalEvent {
    std::string name;            // the record's name; analytics ("challenge_start:" + name)
    int32_t unlocksAtLevel = 1;  // runs only from this player level on
    // Weekday a period starts on, 1 = Monday ... 7 = Sunday; 0: a period starts every day.
    int32_t dayOfWeek = 1;
    // Length of a period in days (at most 7, at most 1 for daily periods); 0 disables the event.
    int32_t eventLengthInDays = 0;
    bool every2Weeks = false;    // runs only every second week ...
    bool everyEvenWeek = false;  // ... the one whose week flag equals this
    std::string title;           // plain title, not displayed
    std::string titleLoc;        // localisation term of the shown title
    std::string description;     // plain description, not displayed
    std::string descriptionLoc;  // localisation term shown while the event runs
    std::string eventIcon;       // picture of the popup and of the home widget
    std::string eventPopupImg;   // picture of the popup
    LocalEventType type = LocalEventType::Bomb;
    int32_t targetAmount = 1;  // count needed to win
    // The reward; at most three kinds are paid, in the order coins, bonus1-3, booster1-2, lives.
    int32_t coins = 0;
    int32_t minutesUnlimitedLives = 0;
    int32_t booster1 = 0;
    int32_t booster2 = 0;
    int32_t bonus1 = 0;
    int32_t bonus2 = 0;
    int32_t bonus3 = 0;
};

}  // namespace pellix
