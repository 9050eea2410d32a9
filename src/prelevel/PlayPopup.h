#pragma once
// The pre-level popup of the home screen's play button: the level, its goal, and the TNT and
// paint boosters to take into it. Boosters are locked below minLevelBooster; at that level a
// short explanation comes first. Start takes one of each chosen booster (saved), sets the
// board's booster flags and hands over to the caller, who loads the board.
//
//   PlayPopup::Open(SaveManager::playerData->level, [] { LoadBoard(); });
//   PlayPopup::openBoosterPurchase = [](int boosterId) { BonusPopup::InitializeBooster(...); };
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class Button;
class Image;
class PopupAnimator;
class RectTransform;
class ShadowText;
}  // namespace pellix::engine

namespace pellix {

class PlayPopup : public engine::Behaviour {
public:
    // The popup while open (a booster purchase refreshes its counts through it).
    static inline PlayPopup* instance = nullptr;
    // The choice survives closing and re-opening on the same home screen; the home screen
    // clears it when it is made.
    static inline std::array<bool, 2> selectedBooster{};
    // Opened when the player picks a booster they own none of (1 TNT, 2 paint); empty: the
    // slot just stays unselected.
    static inline std::function<void(int boosterId)> openBoosterPurchase;

    static PlayPopup* Open(int32_t level, std::function<void()> onStart);

    // What a slot shows, for the widgets and tests.
    struct Slot {
        bool locked = false;
        bool selected = false;
        std::string count;  // the owned count, "+" for none; empty when locked
    };
    // The goal term of the level's mode ("goalClassic", "goalButterfly", "goalTimer"); classic
    // when the level has no record.
    static std::string GoalTerm(int32_t level);
    static bool BoostersUnlocked(int32_t level);

    // Redraws both slots from the player record (also after boosters were bought).
    void SetBoosters();
    void ToggleBooster(int i);
    // The start button: false when ignored (the explanation is showing) or no record.
    bool Play();
    void Close();
    void CloseTutorial();

    int32_t level = 1;
    bool tutorialShowing = false;
    std::array<Slot, 2> slots{};

    engine::PopupAnimator* animator = nullptr;
    std::array<engine::RectTransform*, 2> slotRects{};
    std::array<engine::Image*, 2> slotBorders{}, slotIcons{}, checks{};
    std::array<engine::ShadowText*, 2> counts{};
    engine::RectTransform* tutorial = nullptr;

    void OnDestroy() override;

private:
    engine::Routine FadeInTutorial();
    void ShowSlots();
    std::function<void()> onStart_;
    bool closing_ = false;
};

}  // namespace pellix
