#pragma once
// The pause popup: resume, the sound and music switches, and quit (through the confirmation).
#include "engine/render/Sprite.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Curve.h"

namespace pellix::engine {
class Image;
class PopupAnimator;
class RectTransform;
}  // namespace pellix::engine

namespace pellix {

class ConfirmQuit;
class GameManager;

class PauseManager : public engine::Behaviour {
public:
    static inline PauseManager* instance = nullptr;

    // Makes the popup for the paused board `gm` and pops it in.
    static PauseManager* Create(GameManager* gm);

    engine::Image* bgImg = nullptr;
    engine::RectTransform* popupRect = nullptr;
    engine::PopupAnimator* popIn = nullptr;  // backdrop and panel, on bumpUIAC
    engine::Curve bumpUIAC = engine::Curve::PopIn();
    engine::Image* soundIcon = nullptr;
    engine::Image* musicIcon = nullptr;
    engine::SpritePtr soundSprite, noSoundSprite, musicSprite, noMusicSprite;
    GameManager* gm = nullptr;
    bool canClose = false;  // false until the pop-in has finished
    ConfirmQuit* confirmQuit = nullptr;

    void Continue();
    void Quit();
    void ToggleSound();
    void ToggleMusic();
    void SetIcons();

    void OnDestroy() override;
};

}  // namespace pellix
