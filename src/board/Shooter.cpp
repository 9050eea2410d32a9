/*
 * Holds the two balls of the shooter, the primary one to fire and the secondary one in reserve,
 * and moves them between their anchors. Load promotes the reserve and draws a new one, and
 * SwitchBall exchanges or replaces them. SwitchingBalls then starts the half turn that shows the
 * change, and LateUpdate steps it until EndSwitching settles both balls. The pointers change
 * before the turn begins, so during the turn primaryBall already names the ball on its way to the
 * front. The turn also watches the shot count in gm and breaks off when it changes.
 */
#include "board/Shooter.h"

#include <algorithm>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "balls/BonusManager.h"
#include "board/GameManager.h"
#include "board/ShooterPlatform.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace pellix {

using engine::Quaternion;
using engine::Time;
using engine::Vector3;

void Shooter::OnDestroy() {
    // A newer shooter may have taken over the instance already; it must not be cleared by the old
    // one.
    if (instance == this) instance = nullptr;
}

void Shooter::Initialize() {
    if (pivotTrans != nullptr && primaryTrans != nullptr && secondaryTrans != nullptr) {
        // The turn carries the balls half way round this point, so it has to be the midpoint for
        // each to land on the other's anchor.
        pivotTrans->SetPosition((primaryTrans->position() + secondaryTrans->position()) * 0.5f);
    }
    Load();
    PlaceBalls();
    instance = this;
    // Without an animal the bow stands in for it. The shadow shows only once it has a picture.
    if (animalShadowRenderer != nullptr) {
        animalShadowRenderer->SetEnabled(HasAnimal() && animalShadowRenderer->sprite != nullptr);
    }
    if (bowObject != nullptr) bowObject->SetActive(!HasAnimal());
}

// The first call draws two balls, later ones just one. The old primary pointer is overwritten
// without a return to the pool, so that ball must already have been let go.
void Shooter::Load() {
    if (secondaryBall == nullptr) secondaryBall = GetSecondaryBall();
    primaryBall = secondaryBall;
    secondaryBall = GetSecondaryBall();
    // Each load uses up one electric shot. The type changes before SetArrowColor runs, which
    // therefore paints the arrow white.
    if (electricShot > 0) {
        electricShot -= 1;
        primaryBall->type = BallType::Arrow;
        if (gm->_BonusManager != nullptr) gm->_BonusManager->AttachElectricPS(primaryBall);
    }
    SetArrowColor();
}

Ball* Shooter::GetSecondaryBall() {
    Ball* ball = ballPool->GetBallFromPool();
    ball->type = BallType::Normal;
    ball->SetColor(gm->isButterflyTuto ? 0 : gm->GetShooterColor());
    return ball;
}

void Shooter::SetArrowColor() {
    if (arrowSpriteRenderer == nullptr || primaryBall == nullptr) return;
    // Special balls and colour numbers outside the table get white, which also keeps the lookup
    // below in range.
    if (primaryBall->type != BallType::Normal || primaryBall->color < 0 ||
        primaryBall->color >= static_cast<int>(gm->ballColors.size())) {
        arrowSpriteRenderer->color = white;
    } else {
        arrowSpriteRenderer->color = gm->ballColors[primaryBall->color];
    }
}

void Shooter::PlaceBalls() {
    if (secondaryBall != nullptr) {
        secondaryBall->trans->SetParent(secondaryTrans, false);
        secondaryBall->trans->SetLocalPosition(Vector3::zero());
        secondaryBall->trans->SetLocalScale(secondaryScale);
        secondaryBall->shadowTrans->SetLocalScale(secondaryScale * 2.0f);
    }
    if (primaryBall != nullptr) {
        primaryBall->trans->SetParent(primaryTrans, false);
        primaryBall->trans->SetLocalPosition(Vector3::zero());
        primaryBall->trans->SetLocalScale(primaryScale);
        // Clears the roll that RotatePrimaryBall has built up.
        primaryBall->trans->SetLocalRotation(Quaternion::identity());
        primaryBall->shadowTrans->SetLocalScale(primaryScale * 2.0f);
    }
    // Shadows copy world positions, so this has to follow the placing of both balls.
    SetShooterBallShadows();
}

void Shooter::SetShooterBallShadows() {
    for (Ball* b : {primaryBall, secondaryBall}) {
        if (b != nullptr) b->shadowTrans->SetPosition(b->trans->position());
    }
}

void Shooter::RotatePrimaryBall() {
    if (primaryBall == nullptr) return;
    primaryBall->trans->Rotate(primaryBallRot * Time::deltaTime(), engine::Space::Self);
    if (primaryBall->fxPS != nullptr) {
        primaryBall->fxPS->transform()->SetPosition(primaryBall->trans->position());
    }
}

void Shooter::LookAt(Vector3 point) {
    Vector3 target = point;
    // Levelling the target with the shooter keeps the turn about the vertical axis. A target
    // closer than about 0.00001 units gives no usable direction and is ignored.
    target.y = trans->position().y;
    if ((target - trans->position()).sqrMagnitude() < 1e-10f) return;
    trans->LookAt(target);
}

// Shoot and the special-shot dressing: ShooterFiring.cpp.

void Shooter::SwitchBall() {
    // A special primary ball can't be swapped away, and a turn in progress must finish first.
    if (isSwitching || isReloading || primaryBall == nullptr ||
        primaryBall->type != BallType::Normal) {
        return;
    }
    if (switchMode == SwitchMode::Recreate) {
        // Recreate discards the primary ball, moves the reserve up and draws a new reserve; the
        // other mode only exchanges the two pointers.
        ballPool->PutBallBackToPool(primaryBall);
        primaryBall = secondaryBall;
        secondaryBall = GetSecondaryBall();
    } else {
        std::swap(primaryBall, secondaryBall);
    }
    SetArrowColor();
    SwitchingBalls(false);
}

// The swap and reload turn runs as a small state machine stepped once per frame after the
// frame step, where a routine would resume: a routine's frame would be allocated on every shot.
void Shooter::SwitchingBalls(bool isLoading) {
    // Firing has no guard: a turn still running ends here as it would at its next step.
    if (switch_.running) EndSwitching();
    if (isLoading) isReloading = true;
    isSwitching = true;
    switch_ = SwitchState{};
    switch_.running = true;
    switch_.isLoading = isLoading;
    // Compared at every step: a shot fired during the turn changes the count and ends the turn.
    switch_.shotsAtStart = gm->_GameData.ballShot;
    // A newly drawn reserve ball has no place to come from, so it grows at its anchor. In a plain
    // swap it travels round from the front instead.
    switch_.growInPlace = isLoading || switchMode == SwitchMode::Recreate;
    // The first step is taken right below, and LateUpdate uses this number to avoid a second one
    // in the same frame.
    switch_.startFrame = Time::frameCount();
    if (switch_.growInPlace) {
        secondaryBall->trans->SetParent(secondaryTrans, false);
        secondaryBall->trans->SetLocalPosition(Vector3::zero());
    }
    // The primary ball comes from the reserve anchor: it starts there and turns to the front.
    if (primaryBall != nullptr) {
        primaryBall->trans->SetParent(primaryTrans, false);
        // Set in world space after the parenting, so the ball belongs to the front anchor but
        // starts at the reserve one.
        primaryBall->trans->SetPosition(secondaryTrans->position());
    }
    StepSwitching();
}

void Shooter::LateUpdate() {
    if (switch_.running && Time::frameCount() != switch_.startFrame) StepSwitching();
    StepAnimal(Time::deltaTime());
}

void Shooter::StepSwitching() {
    if (!(switch_.t < 1.0f && gm->_GameData.ballShot == switch_.shotsAtStart)) {
        EndSwitching();
        return;
    }
    // Taken before the advance at the end, so the first step shows the balls at their starting
    // sizes.
    const float t = switch_.t;
    float step = Time::deltaTime() * 180.0f * speedSwitch;
    // The clamp stops the turn at exactly 180 degrees. With speedSwitch 4 and frames of 0.1
    // seconds, the steps are 72, 72 and then 36 instead of 72.
    step = std::clamp(step, 0.0f, 180.0f - switch_.angle);
    switch_.angle += step;
    const Vector3 pivot = pivotTrans->position();
    primaryBall->trans->RotateAround(pivot, up, -step);
    primaryBall->trans->SetLocalScale(Vector3::Lerp(secondaryScale, primaryScale, t));
    if (switch_.growInPlace) {
        secondaryBall->trans->SetLocalScale(secondaryScale * t);
    } else {
        // Both balls turn by the same angle in the same direction, so they stay opposite each
        // other and don't meet.
        secondaryBall->trans->RotateAround(pivot, up, -step);
        secondaryBall->trans->SetLocalScale(Vector3::Lerp(primaryScale, secondaryScale, t));
    }
    primaryBall->shadowTrans->SetLocalScale(primaryBall->trans->localScale() * 2.0f);
    secondaryBall->shadowTrans->SetLocalScale(secondaryBall->trans->localScale() * 2.0f);
    SetShooterBallShadows();
    switch_.t += Time::deltaTime() * speedSwitch;
}

void Shooter::EndSwitching() {
    switch_.running = false;
    isSwitching = false;
    if (switch_.isLoading) isReloading = false;
    if (primaryBall != nullptr) primaryBall->trans->SetLocalScale(primaryScale);
    if (secondaryBall != nullptr) secondaryBall->trans->SetLocalScale(secondaryScale);
    // After a shot the balls are not placed again, since that would pull the primary ball back to
    // its anchor.
    if (gm->_GameData.ballShot == switch_.shotsAtStart) PlaceBalls();
}

void Shooter::SwitchPlatform(int platform) {
    currentPlaform = platform;
    // The number is used as an index unchecked, so it must name an existing platform.
    trans->SetPosition(gm->shooterPlatforms[platform]->trans->position() + sliderPaddingTop);
    SetShooterBallShadows();
    SetPlatformAimOpacity();
}

void Shooter::SetPlatformAimOpacity() {
    if (isSlider) return;
    for (int i = 0; i < static_cast<int>(gm->shooterPlatforms.size()); ++i) {
        ShooterPlatform* p = gm->shooterPlatforms[i];
        if (p->aimSR != nullptr) p->aimSR->color = i == currentPlaform ? activeAim : inactiveAim;
    }
}

// Redraws the held balls that have the given colour. A special primary ball is left as it is. The
// reserve needs no such test here, because GetSecondaryBall makes it Normal and SwitchBall refuses
// special balls.
void Shooter::CheckBallsColors(int color) {
    if (primaryBall != nullptr && primaryBall->type == BallType::Normal &&
        primaryBall->color == color) {
        primaryBall->SetColor(gm->GetShooterColor());
    }
    if (secondaryBall != nullptr && secondaryBall->color == color) {
        secondaryBall->SetColor(gm->GetShooterColor());
    }
    // The primary ball may have a new colour now, and the arrow has to match it.
    SetArrowColor();
}

}  // namespace pellix
