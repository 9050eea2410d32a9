#pragma once
// The screens' own sounds (taps, popups opening) go through the process-wide audio manager when
// one exists; a test or the headless player has none and stays silent. The board's simulation
// never calls this: its sounds are played from its events (boardview/BoardSoundReader.h).
#include "settings/AudioManager.h"

namespace pellix {

inline void PlayBoardSound(AudioManager::Sounds sound, float volume) {
    if (AudioManager::instance != nullptr) AudioManager::instance->PlaySound(sound, volume);
}

}  // namespace pellix
