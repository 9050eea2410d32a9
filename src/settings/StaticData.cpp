/*
 * Points the scenes and the save's rules at one shared settings record.
 */
#include "settings/StaticData.h"

#include "data/SaveManager.h"
#include "settings/GameSettings.h"

namespace pellix {

void StaticData::InstallGameSettings(GameSettings* settings) {
    gameSettings = settings;
    SaveManager::rules = settings;
}

}  // namespace pellix
