#pragma once
// The quit confirmation the back key opens on the bare home screen. Quitting saves the player
// record first and then ends the application.
#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class PopupAnimator;
}

namespace pellix {

class MenuManager;

class QuitPopup : public engine::Behaviour {
public:
    static inline QuitPopup* instance = nullptr;
    engine::PopupAnimator* animator = nullptr;
    MenuManager* menuManager = nullptr;
    bool closing = false;

    static QuitPopup* Open(MenuManager* menu);
    void Cancel();
    void Quit();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace pellix
