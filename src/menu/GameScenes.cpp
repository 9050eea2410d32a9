#include "menu/GameScenes.h"

#include "board/GameManager.h"
#include "boardview/BoardView.h"
#include "data/SaveManager.h"
#include "firstopen/FirstOpen.h"
#include "menu/MenuManager.h"

namespace pellix {

void RegisterGameScenes() {
    boardview::BoardView::RegisterScene();
    MenuManager::Register();
    FirstOpen::Register();
    // Leaving the app mid-level costs the life at the next launch.
    GameManager::losePotentialLife = &SaveManager::LosePotentialLife;
}

}  // namespace pellix
