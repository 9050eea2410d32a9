#pragma once
// The level-2 shooter tutorial: a darkened screen with a spotlight over the shooter, a message,
// and a hand teaching the player to tap the shooter to swap its two balls. The board stays in
// its tutorial state until the tap has been made and the spotlight has opened again.
#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/ui/Curve.h"

namespace pellix::engine {
class GameObject;
class Image;
class RectTransform;
class ShadowText;
}  // namespace pellix::engine

namespace pellix {

class GameManager;
class TutorialHand;

class Tutorial : public engine::Behaviour {
public:
    static inline Tutorial* instance = nullptr;

    // Makes the tutorial's canvas (spotlight, message, tap target).
    static Tutorial* Create();

    engine::RectTransform* canvasTrans = nullptr;
    engine::RectTransform* circleRect = nullptr;
    engine::RectTransform* circleParentRect = nullptr;
    engine::Image* bg = nullptr;  // the dark surroundings (the spotlight picture and its frame)
    engine::Curve circleAC = engine::Curve::SmoothInOut();
    engine::Curve bumpAC{
        {0.0f, 0.0f, 0.0f, 4.0f}, {0.55f, 1.18f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};
    engine::RectTransform* msgRect = nullptr;
    engine::ShadowText* msgTxt = nullptr;
    std::string msgLoc = "tutoSwitch";
    GameManager* gm = nullptr;
    TutorialHand* hand = nullptr;
    bool canPlay = false;  // the tap on the shooter is awaited
    int swaps = 0;         // taps that swapped the shooter's balls
    float diameter = 400.0f;
    float shade = 0.5f;  // opacity of the surroundings

    void Initialize(GameManager* gm);
    void ClickOnShooter();

    void OnDestroy() override;

private:
    engine::Routine Run();
    void SetDiameter(float d);
    void SetShade(float a);
};

}  // namespace pellix
