#pragma once
// The quit confirmation inside the pause popup: warns that a life will be lost (or only asks
// while unlimited lives run) and lists the local-event progress the player would throw away;
// confirming ends the level as a loss through the lose popup.
#include <string>
#include <vector>

#include "boardview/LastChanceManager.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Curve.h"

namespace pellix::engine {
class GameObject;
class Image;
class PopupAnimator;
class RectTransform;
class ShadowText;
}  // namespace pellix::engine

namespace pellix {

class PauseManager;

class ConfirmQuit : public engine::Behaviour {
public:
    engine::Image* bgConfirmQuitImg = nullptr;
    engine::RectTransform* popupConfirmQuitRect = nullptr;
    engine::PopupAnimator* popIn = nullptr;  // backdrop and panel, on bloopPopupAC
    engine::ShadowText* descrTxt = nullptr;
    engine::GameObject* loseLifeGO = nullptr;
    engine::GameObject* achievementsGO = nullptr;
    engine::RectTransform* rowTemplate = nullptr;
    engine::Curve bloopPopupAC = engine::Curve::PopIn();
    std::string sureLoc = "sure";
    std::string loseLifeLoc = "loseLife";
    PauseManager* pauseManager = nullptr;
    std::string description;
    std::vector<AchievementRow> rowsShown;

    // Makes the confirmation inside the pause popup and pops it in.
    static ConfirmQuit* ShowConfirmQuit(PauseManager* pauseManager);
    void Close();
    void Quit();
};

}  // namespace pellix
