#pragma once
// Per-level counters, created at level start; read by scoring, the continue offer, the quit
// confirmation and the local events.
#include <array>
#include <cstdint>

namespace pellix {

struct GameData {
    int32_t ballInitiated = 0;  // balls spawned onto the tracks so far, both tracks together
    int32_t ballShot = 0;
    int32_t bombTriggered = 0;
    int32_t reverseTriggered = 0;
    int32_t freezeTriggered = 0;
    int32_t fireballTriggered = 0;
    int32_t rainbowTriggered = 0;
    int32_t slowTriggered = 0;
    int32_t arrowTriggered = 0;
    int32_t chainedBroken = 0;
    int32_t questionRevealed = 0;
    std::array<int32_t, 6> colorDestroyed{};  // Normal balls destroyed, per colour index
    int32_t comboX5 = 0;
    int32_t chainX8 = 0;
};

}  // namespace pellix
