#include "liveops/LocalEventType.h"

namespace pellix {
namespace {

constexpr std::array<std::string_view, kLocalEventTypeCount> kNames = {
    "Bomb",          "Reverse",
    "Freeze",        "Fireball",
    "Rainbow",       "Slow",
    "Arrow",         "Chains",
    "Questions",     "Blue",
    "Red",           "Purple",
    "Orange",        "Green",
    "Yellow",        "ComboX5",
    "ChainX8",       "FirstTry",
    "ThreeStars",    "FinishXLevels",
    "VictoryInARow", "ThreeStarsInARow",
};

}  // namespace

std::string_view LocalEventTypeName(LocalEventType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < kLocalEventTypeCount ? kNames[static_cast<size_t>(i)] : std::string_view();
}

std::optional<LocalEventType> ParseLocalEventType(std::string_view name) {
    for (int i = 0; i < kLocalEventTypeCount; ++i)
        if (kNames[static_cast<size_t>(i)] == name) return static_cast<LocalEventType>(i);
    return std::nullopt;
}

}  // namespace pellix
