#pragma once
// The win popup, opened by the victory sequence once the player record has been advanced: the
// level number, the stars of the result smashing in one by one, the score counting up, and the
// continue button that leaves for the next board or the home screen.
#include <array>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Curve.h"

namespace pellix::engine {
class Image;
class ParticleSystem;
class PopupAnimator;
class RectTransform;
class ShadowText;
}  // namespace pellix::engine

namespace pellix {

class GameManager;

class WinManager : public engine::Behaviour {
public:
    static inline WinManager* instance = nullptr;

    static WinManager* Create();
    // The scene a win leads to for a player now on `playerLevel`: the first levels chain into
    // the next board while the level is below the remote "first_level_to_menu" (default 3).
    static const char* NextScene(int playerLevel);

    // --- Scene-set ---
    engine::Image* bgImg = nullptr;
    engine::RectTransform* popupRect = nullptr;
    engine::PopupAnimator* popIn = nullptr;  // backdrop and panel, on bumpUIAC
    engine::ShadowText* levelTxt = nullptr;
    engine::ShadowText* scoreTxt = nullptr;
    std::array<engine::RectTransform*, 3> starsRect{};
    std::array<engine::ParticleSystem*, 3> starsPS{};
    engine::SpritePtr fullStarSprite;
    engine::Curve bumpUIAC = engine::Curve::PopIn();
    engine::Curve smashStarsAC = engine::Curve::Smash();
    engine::Curve bumpBackUIAC = engine::Curve::BumpBack();
    std::string levelLoc = "level";
    std::string scoreLoc = "score";

    // --- Runtime ---
    GameManager* gm = nullptr;
    std::string levelStr;
    std::string levelText;  // what both level layers show
    std::string scoreText;  // what the score label shows
    bool scoreShown = false;
    int starsLanded = 0;
    int score = 0;
    const char* sceneLoaded = nullptr;  // the scene Continue asked for

    void Initialize(int level, int score, int stars, GameManager* gm);
    void Continue();

    void OnDestroy() override;

private:
    engine::Routine Stars(int stars);
    engine::Routine CountScore();
    engine::Routine LandStar(int i, engine::RectTransform* star);
};

}  // namespace pellix
