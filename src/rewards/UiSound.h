#pragma once
// Plays a UI sound through the app's one sound player, when there is one (tests and tools run
// without it).
#include "settings/AudioManager.h"

namespace pellix {

inline void PlayUiSound(AudioManager::Sounds sound, float volume) {
    if (AudioManager::instance != nullptr) AudioManager::instance->PlaySound(sound, volume);
}

}  // namespace pellix
