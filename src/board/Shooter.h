#pragma once
// The launcher: holds the primary ball (the next shot) and the secondary ball (the reserve),
// stands on a platform or rides the slider, and turns to face the finger.
#include <cstdint>
#include "balls/BallType.h"

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class GameObject;
class Transform;
class SpriteRenderer;
}  // namespace pellix::engine

namespace pellix {

class Ball;
class BallPool;
class GameManager;

class Shooter : public engine::Behaviour {
public:
    enum class SwitchMode : int { Loop = 0, Recreate = 1 };

    static inline Shooter* instance = nullptr;

    engine::Transform* trans = nullptr;
    BallPool* ballPool = nullptr;
    Ball* primaryBall = nullptr;
    Ball* secondaryBall = nullptr;
    engine::Transform* primaryTrans = nullptr;
    engine::Transform* secondaryTrans = nullptr;
    engine::Transform* pivotTrans = nullptr;  // midpoint of the two anchors
    engine::Transform* animalContainer = nullptr;
    engine::SpriteRenderer* arrowSpriteRenderer = nullptr;
    engine::SpriteRenderer* animalShadowRenderer = nullptr;
    engine::GameObject* bowObject = nullptr;  // shown when no animal rides the shooter
    GameManager* gm = nullptr;
    int currentPlaform = 0;
    bool isSlider = false;
    engine::Vector3 posOnSlider;
    engine::Vector3 primaryBallRot{500.0f, 0.0f, 0.0f};  // degrees per second, local axes
    engine::Vector3 primaryScale{0.5f, 0.5f, 0.5f};
    engine::Vector3 secondaryScale{0.35f, 0.35f, 0.35f};
    engine::Vector3 sliderPaddingTop{0.0f, 0.5f, 0.0f};
    bool isSwitching = false;
    bool isReloading = false;
    engine::Vector3 up{0.0f, 1.0f, 0.0f};
    float speedSwitch = 6.0f;
    engine::Color white = engine::Color::white();
    SwitchMode switchMode = SwitchMode::Recreate;
    int electricShot = 0;  // arrow shots still to come after the current one
    engine::Color activeAim{0.5568628f, 0.2509804f, 0.0f, 0.5f};
    engine::Color inactiveAim{0.5568628f, 0.2509804f, 0.0f, 0.2f};

    void OnDestroy() override;

    void Initialize();
    void Load();
    void PlaceBalls();
    Ball* GetSecondaryBall();
    void RotatePrimaryBall();
    void SetArrowColor();
    void SetShooterBallShadows();
    void Shoot(engine::Vector3 fingerWorldPosition);
    void SwitchBall();
    void SwitchPlatform(int platform);
    void SetPlatformAimOpacity();
    void CheckBallsColors(int color);
    // Turns the shooter to face a board point (height ignored).
    void LookAt(engine::Vector3 point);

    // --- Firing and special shots ---
    float shootingT = 0.0f;  // seconds since the last kick
    void SetShooterAsBonus(BallType type);
    void SetShooterAsMegaFire();
    void SetShooterAsColorBonus();
    void SetShooterAsBombBonus();
    // Drops the primary ball's particle effect, if any.
    void RemovePrimaryEffect();

    // The swap (isLoading false) or reload turn of the two held balls, over 1 / speedSwitch s.
    void SwitchingBalls(bool isLoading);
    void LateUpdate() override;

private:
    struct SwitchState {
        bool running = false;
        bool isLoading = false;
        bool growInPlace = false;
        float t = 0.0f;
        float angle = 0.0f;
        int shotsAtStart = 0;
        uint64_t startFrame = 0;
    };
    void StepSwitching();
    void EndSwitching();
    SwitchState switch_;
    int shotsFired_ = 0;
};

}  // namespace pellix
