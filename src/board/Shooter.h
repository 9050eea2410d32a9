#pragma once
// The launcher: holds the primary ball (the next shot) and the secondary ball (the reserve),
// stands on a platform or rides the slider, and turns to face the finger.
#include <cstdint>
#include <memory>
#include <string>

#include "balls/BallType.h"
#include "engine/anim/Puppet.h"

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Routine.h"

namespace pellix::engine {
class GameObject;
class Transform;
class SpriteRenderer;
namespace anim {
class PuppetRenderer;
}
}  // namespace pellix::engine

namespace pellix {

class Ball;
class BallPool;
class GameManager;

class Shooter : public engine::Behaviour {
public:
    enum class SwitchMode : int { Loop = 0, Recreate = 1 };

    static inline Shooter* instance = nullptr;

    Shooter();
    ~Shooter() override;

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

    // --- The animal riding the shooter (ShooterRider.cpp) ---
    // What an animal plays when the shooter fires: the clip, where in it the kick starts
    // (normalised) and whether it kicks in place.
    struct KickChoice {
        std::string clip;
        float delay = 0.2f;
        bool grounded = false;
    };
    // How an animal rolls in to celebrate a win: the clip and where in it the roll starts.
    struct RollChoice {
        std::string clip;
        float start = 0.05f;
        bool inPlace = true;  // rolls on the spot while it slides in, rather than a rolling run
    };
    static KickChoice KickFor(int animal);
    static RollChoice RollFor(int animal);
    static std::string AnimalName(int animal);  // "Elephant"; "" for an id that is not an animal

    engine::Transform* animalTrans = nullptr;  // the animal's own object
    engine::anim::PuppetRenderer* animalRenderer = nullptr;
    std::unique_ptr<engine::anim::Animator> animator;
    int animalId = 0;
    std::string kickAnim, idleAnim;
    bool groundWhileShooting = false;
    float kickDelay = 0.2f;
    bool waitingToIdle = false;
    // The animal's scale while it rides, in world units per canvas unit: "unit scale" of the
    // celebration, which grows it three times.
    float animalRideScale = 1.0f;

    bool HasAnimal() const { return animator != nullptr; }
    // Puts `model` on the shooter as animal `animal` (0..17), replacing the bow.
    void AssignAnimal(engine::anim::PuppetModelPtr model, int animal);
    // The win: the animal leaves the shooter and rolls in over the dimmed board to `centre`,
    // celebrates, and turns for a moment (the win popup opens after this).
    engine::Routine AnimalCelebrates(engine::Vector3 centre);
    // While the win popup opens: the animal shrinks back to its riding size and idles.
    engine::Routine AnimalShrinksBack();

private:
    void KickAnimal();
    void StepAnimal(float dt);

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
