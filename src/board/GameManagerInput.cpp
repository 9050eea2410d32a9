// Shooter and aiming: the finger on the board, the platform it picked, the slider, and the shot
// it releases.
#include "board/GameManager.h"

#include <algorithm>
#include <cmath>

#include "balls/Ball.h"
#include "board/Shooter.h"
#include "board/ShooterPlatform.h"
#include "data/SaveManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"

namespace pellix {

using engine::Time;
using engine::Vector3;

namespace {

// How fast a hovering mouse draws the slider's shooter along its bar, world units a second:
// across a whole bar in about half a second, so it follows without jumping under the pointer.
constexpr float kSliderHoverSpeed = 14.0f;

// Without player data the level counts as 1, which keeps the ball swap in ProcessInput locked.
int PlayerLevel() {
    return SaveManager::playerData ? SaveManager::playerData->level : 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Input

void GameManager::ProcessInput() {
    // With no finger down a mouse can still aim, unless a button press is pending in uiBtnPressed.
    if (engine::Input::touchCount() == 0) {
        fingerState = FingerState::Off;
        if (!uiBtnPressed) HoverAim();
        return;
    }
    const engine::Touch touch = engine::Input::GetTouch(0);
    switch (touch.phase) {
        case engine::TouchPhase::Began:
            fingerState = FingerState::Down;
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Canceled:
            fingerState = FingerState::Up;
            break;
        default:
            fingerState = FingerState::Hold;
            break;
    }
    fingerPosition = touch.position;
    // A touch that pressed a button is ignored up to and including its release, so lifting off the
    // button does not fire a shot.
    if (uiBtnPressed) {
        if (fingerState == FingerState::Up) uiBtnPressed = false;
        return;
    }
    if (mainCamera != nullptr) {
        fingerWorldPosition = mainCamera->ScreenToWorldPoint(Vector3(fingerPosition));
    }
    // Height is dropped because the platform distances and the slider projection work from this
    // point.
    fingerWorldPosition.y = 0.0f;

    switch (fingerState) {
        case FingerState::Down:
            // Where the finger first lands decides the whole gesture: -1 means aim and shoot, a
            // platform index means a tap on that platform.
            firstTouchOnShooter = fingerOnShooter(fingerWorldPosition);
            if (firstTouchOnShooter != -1) return;
            Aim();
            return;
        case FingerState::Hold:
            if (firstTouchOnShooter != -1) return;
            Aim();
            return;
        case FingerState::Up:
            // A drag that began off the shooter fires even if it ends on a platform. A tap counts
            // if it ends on the platform it began on: another platform moves the shooter there,
            // the current one swaps balls from level 2 on.
            if (firstTouchOnShooter == -1) {
                _Shooter->Shoot(fingerWorldPosition);
            } else if (fingerOnShooter(fingerWorldPosition) == firstTouchOnShooter) {
                if (firstTouchOnShooter != _Shooter->currentPlaform) {
                    _Shooter->SwitchPlatform(firstTouchOnShooter);
                } else if (PlayerLevel() > 1) {
                    _Shooter->SwitchBall();
                }
            }
            return;
        case FingerState::Off:
            return;
    }
}

// The slider moves before the shooter turns, so the aim is taken from its new position.
void GameManager::Aim() {
    if (_Shooter->isSlider) SetShooterOnSlider();
    _Shooter->LookAt(fingerWorldPosition);
    _Shooter->SetShooterBallShadows();
}

void GameManager::HoverAim() {
    engine::Vector2 at;
    if (!engine::Input::hoverPosition(at) || mainCamera == nullptr || _Shooter == nullptr) return;
    // Over a bar's button or a popup the aim stays where it was.
    if (engine::UI::RaycastScreenPoint(at) != nullptr) return;
    Vector3 world = mainCamera->ScreenToWorldPoint(Vector3(at));
    world.y = 0.0f;
    // Over a platform the pointer is about to move or swap, not to aim.
    if (fingerOnShooter(world) != -1) return;
    if (_Shooter->isSlider && !shooterPlatforms.empty()) {
        const Vector3 origin = shooterPlatforms[0]->trans->position();
        // The pointer is projected onto the bar's line, which has no ends, so the result is then
        // clamped to maxSliderDistance on either side of the origin.
        Vector3 target = NearestPointOnLine(origin, vectorSlider, world);
        const Vector3 off = target - origin;
        if (off.magnitude() > maxSliderDistance)
            target = origin + off.normalized() * maxSliderDistance;
        // From where the shooter stands now (it may never have been moved yet).
        const Vector3 from = _Shooter->trans->position() - _Shooter->sliderPaddingTop;
        const Vector3 step = target - from;
        // At 60 frames a second this allows about 0.23 units a frame (14 / 60). A shorter step
        // lands exactly on the target, so the shooter does not overshoot.
        const float most = kSliderHoverSpeed * Time::deltaTime();
        const Vector3 pos = step.magnitude() > most ? from + step.normalized() * most : target;
        _Shooter->posOnSlider = pos;
        _Shooter->trans->SetPosition(pos + _Shooter->sliderPaddingTop);
    }
    _Shooter->LookAt(world);
    _Shooter->SetShooterBallShadows();
}

// Returns the platform index under the point, or -1. A slider is tested at the shooter's current
// position and answers 0; where platforms overlap, the lowest index wins.
int GameManager::fingerOnShooter(Vector3 point) const {
    if (_Shooter != nullptr && _Shooter->isSlider) {
        return Vector3::Distance(_Shooter->trans->position(), point) < 1.0f ? 0 : -1;
    }
    for (int i = 0; i < static_cast<int>(shooterPlatforms.size()); ++i) {
        if (Vector3::Distance(shooterPlatforms[i]->trans->position(), point) < 0.85f) return i;
    }
    return -1;
}

// Orthogonal projection: from the origin along (2, 0, 0), the point (3, 0, 4) gives (3, 0, 0). A
// direction of almost no length returns linePoint itself.
Vector3 GameManager::NearestPointOnLine(Vector3 linePoint, Vector3 lineDir, Vector3 point) {
    const Vector3 u = lineDir.magnitude() > 0.00001f ? lineDir.normalized() : Vector3::zero();
    return linePoint + u * Vector3::Dot(point - linePoint, u);
}

// Needs at least one platform, as platform 0 is the bar's origin. posOnSlider holds the point
// without sliderPaddingTop, the transform with it.
void GameManager::SetShooterOnSlider() {
    const Vector3 origin = shooterPlatforms[0]->trans->position();
    Vector3 pos = NearestPointOnLine(origin, vectorSlider, fingerWorldPosition);
    const Vector3 off = pos - origin;
    if (off.magnitude() > maxSliderDistance) pos = origin + off.normalized() * maxSliderDistance;
    _Shooter->posOnSlider = pos;
    _Shooter->trans->SetPosition(pos + _Shooter->sliderPaddingTop);
}

}  // namespace pellix
