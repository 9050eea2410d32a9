#pragma once
// The lose popup: opened when the player gives up a lost level (declining the last chance, or
// quitting from the pause popup). It takes a life, grades and records the attempt, and offers a
// retry with the two pre-level boosters selectable, or the way home.
#include <array>
#include <functional>
#include <string>

#include "engine/core/Vector2.h"
#include "engine/render/Sprite.h"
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

class LifePopup;

class LoseManager : public engine::Behaviour {
public:
    static inline LoseManager* instance = nullptr;

    static LoseManager* Create();

    // --- Scene-set ---
    engine::Image* bgImg = nullptr;
    engine::RectTransform* popupRect = nullptr;
    engine::PopupAnimator* popIn = nullptr;  // backdrop and panel, on bumpUIAC
    engine::Curve bumpUIAC = engine::Curve::PopIn();
    engine::ShadowText* loseLevelTxt = nullptr;
    std::string levelLoc = "level";
    std::array<engine::Image*, 2> boostersBorderImgs{};
    std::array<engine::Image*, 2> boostersIconImgs{};
    std::array<engine::RectTransform*, 2> boostersRect{};
    std::array<engine::ShadowText*, 2> boosterTxts{};
    std::array<engine::GameObject*, 2> boosterAmountContainer{};
    std::array<engine::GameObject*, 2> boosterCheck{};
    std::array<engine::SpritePtr, 2> boosterSprites{};
    engine::SpritePtr lockSprite;
    engine::SpritePtr selectedBoosterSprite;
    engine::SpritePtr unselectedBoosterSprite;

    // --- Runtime ---
    std::array<bool, 2> selectedBooster{};
    static constexpr engine::Vector2 selectedSize{90, 96};
    static constexpr engine::Vector2 unselectedSize{90, 90};
    std::string levelText;  // what both level layers show
    std::array<std::string, 2> boosterCountTexts;
    bool boostersLocked = false;
    int boosterPurchaseRequests = 0;
    LifePopup* lifePopup = nullptr;  // opened by a retry without lives

    void Initialize(bool fromPauseManager);
    // False when the retry found no life and opened the life popup instead.
    bool RetryBtn();
    void BackToMenu();
    void ToggleBooster(int i);
    void SetBoosters();

    void OnDestroy() override;

private:
    void DrawSelection(int i);
};

}  // namespace pellix
