#pragma once
// What a local event counts; also the event's identity (one running event per type). The values
// are fixed and the stored form is the enumerator's name ("ComboX5"), in the player record's
// leTypes list and in the designer file.
#include <array>
#include <optional>
#include <string_view>

namespace pellix {

enum class LocalEventType : int {
    Bomb = 0,
    Reverse = 1,
    Freeze = 2,
    Fireball = 3,
    Rainbow = 4,
    Slow = 5,
    Arrow = 6,
    Chains = 7,
    Questions = 8,
    Blue = 9,
    Red = 10,
    Purple = 11,
    Orange = 12,
    Green = 13,
    Yellow = 14,
    ComboX5 = 15,
    ChainX8 = 16,
    FirstTry = 17,
    ThreeStars = 18,
    FinishXLevels = 19,
    VictoryInARow = 20,
    ThreeStarsInARow = 21,
};

inline constexpr int kLocalEventTypeCount = 22;

// The stored name of `type`; empty for a value outside the enumeration.
std::string_view LocalEventTypeName(LocalEventType type);
// The type whose stored name is `name` (exact, case-sensitive); nullopt for any other text.
std::optional<LocalEventType> ParseLocalEventType(std::string_view name);

}  // namespace pellix
