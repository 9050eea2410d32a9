/*
 * Registers each scene through the class that builds it; only the board scene takes
 * `boardServices`, which is passed on as it came, null included.
 */
#include "menu/GameScenes.h"

#include "animal/ui/NewPetAnimation.h"
#include "board/GameManager.h"
#include "boardview/BoardView.h"
#include "data/SaveManager.h"
#include "firstopen/FirstOpen.h"
#include "menu/MenuManager.h"

namespace pellix {

void RegisterGameScenes(BoardServices* boardServices) {
    boardview::BoardView::RegisterScene(boardServices);
    MenuManager::Register();
    FirstOpen::Register();
    animal::NewPetAnimation::Register();
}

}  // namespace pellix
