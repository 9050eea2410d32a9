#pragma once
// The board's effect sounds go through the process-wide audio manager when one exists; a board
// built by a test or the headless player has none and stays silent.
#include "settings/AudioManager.h"

namespace pellix {

inline void PlayBoardSound(AudioManager::Sounds sound, float volume) {
    if (AudioManager::instance != nullptr) AudioManager::instance->PlaySound(sound, volume);
}

}  // namespace pellix
