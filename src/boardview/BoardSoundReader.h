#pragma once
// The board's effect sounds, played from the step's events instead of from the simulation: the
// board says what happened, this reader decides what it sounds like. The window's board view reads
// once a frame after the routines have run, so a sound still starts in the frame its moment
// happened; a board without a view (tests, the headless player) makes no sound calls at all.
#include <cstdint>
#include <span>

#include "balls/BoardEvents.h"

namespace pellix {
class AudioManager;
}

namespace pellix::boardview {

// Plays the sounds of `events` in their order.
void PlayBoardEventSounds(std::span<const BoardEvent> events, AudioManager& audio);

// Reads a board's events once each, however often it is asked within a frame.
class BoardSoundReader {
public:
    // Plays what `events` got since the last read; nothing without an audio manager.
    void Read(const BoardEvents& events, AudioManager* audio);

private:
    uint64_t cursor_ = 0;
};

}  // namespace pellix::boardview
