// Firing the primary ball and dressing it for special shots.
#include <cmath>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "balls/BonusManager.h"
#include "board/GameManager.h"
#include "board/Shooter.h"
#include "engine/core/Quaternion.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace pellix {

using engine::Quaternion;
using engine::Vector3;

// Needs a loaded primaryBall, since its type, id and colour are read below. Resetting shootingT
// together with the kick makes StepAnimal count its quiet time from this shot, so rapid fire keeps
// the animal from going back to idle.
void Shooter::Shoot(Vector3 fingerWorldPosition) {
    shootingT = 0.0f;
    KickAnimal();
    gm->_GameData.ballShot += 1;
    PlaceBalls();

    Vector3 dir = fingerWorldPosition - trans->position();
    // A finger within 0.00001 units of the shooter gives no usable direction, so a zero vector is
    // passed on. Otherwise an offset of (3, 0, 4) becomes (0.6, 0, 0.8).
    dir = dir.magnitude() < 0.00001f ? Vector3::zero() : dir.normalized();
    Ball* shot = primaryBall;
    // Pushed before the ball is handed over, so the event records it as it was held.
    gm->events.Push({.type = BoardEventType::ShotFired,
                     .kind = shot->type,
                     .ballId = shot->id,
                     .color = shot->color,
                     .position = trans->position()});
    // The held balls are the shooter's; once fired the ball belongs to the flight list.
    primaryBall = nullptr;
    gm->Shoot(shot, dir);

    // Load runs once the primary slot is empty; true then asks for the reload turn, not the
    // player's swap.
    Load();
    SwitchingBalls(true);
    if (isSlider) {
        trans->SetRotation(gm->defaultSlideRot);
        SetShooterBallShadows();
    }
    BonusManager* bonus = gm->_BonusManager;
    // This shot spends the bonus. The paths are released only if one was in use, so an ordinary
    // shot leaves pathsFrozen as it was.
    if (bonus != nullptr && bonus->usingBonus) {
        bonus->usingBonus = false;
        gm->pathsFrozen = false;
    }
}

void Shooter::RemovePrimaryEffect() {
    if (primaryBall != nullptr && primaryBall->fxPS != nullptr) {
        // Clearing the pointer lets a second call do nothing instead of destroying the effect
        // twice.
        engine::Destroy(primaryBall->fxPS);
        primaryBall->fxPS = nullptr;
    }
}

void Shooter::SetShooterAsBonus(BallType type) {
    if (primaryBall == nullptr) return;
    BonusManager* bonus = gm->_BonusManager;
    if (type == BallType::Arrow && primaryBall->type == BallType::Arrow) {
        // A second arrow bonus refills the count without touching the loaded arrow.
        electricShot = 2;
        return;
    }
    // Changing to another type drops any arrows still owed.
    electricShot = 0;
    RemovePrimaryEffect();
    primaryBall->type = type;
    if (bonus != nullptr) {
        if (type == BallType::Fireball) {
            bonus->AttachFirePS(primaryBall);
        } else if (type == BallType::Arrow) {
            bonus->AttachElectricPS(primaryBall);
        } else if (type == BallType::Rainbow && bonus->rainbowMat &&
                   primaryBall->meshRenderer != nullptr) {
            primaryBall->meshRenderer->SetMaterial(bonus->rainbowMat);
        }
    }
    // The loaded arrow plus two to come: three arrow shots in all.
    if (type == BallType::Arrow) electricShot = 2;
    SetArrowColor();
}

void Shooter::SetShooterAsMegaFire() {
    if (primaryBall == nullptr) return;
    electricShot = 0;
    RemovePrimaryEffect();
    primaryBall->type = BallType::MegaFireball;
    if (gm->_BonusManager != nullptr) {
        gm->_BonusManager->AttachFirePS(primaryBall);
        if (primaryBall->fxPS != nullptr) {
            primaryBall->fxPS->transform()->SetLocalScale(Vector3::one() * 0.65f);
        }
    }
    SetArrowColor();
}

void Shooter::SetShooterAsColorBonus() {
    if (primaryBall == nullptr) return;
    electricShot = 0;
    RemovePrimaryEffect();
    // The colour bonus is the Electric type; the electricShot count and AttachElectricPS belong to
    // Arrow.
    primaryBall->type = BallType::Electric;
    if (gm->_BonusManager != nullptr) {
        gm->_BonusManager->AttachElectricColorPS(primaryBall);
        if (primaryBall->fxPS != nullptr) {
            primaryBall->fxPS->transform()->SetLocalScale(Vector3::one() * 0.65f);
        }
    }
    SetArrowColor();
}

void Shooter::SetShooterAsBombBonus() {
    if (primaryBall == nullptr) return;
    electricShot = 0;
    RemovePrimaryEffect();
    primaryBall->type = BallType::Bomb;
    // The bomb model stands in for the ball's own mesh, which is only hidden.
    if (primaryBall->meshRenderer != nullptr) primaryBall->meshRenderer->SetEnabled(false);
    if (primaryBall->shadowRenderers[1] != nullptr) {
        primaryBall->shadowRenderers[1]->color = engine::Color(0.0f, 0.0f, 0.0f, 1.0f);
    }
    // A ball that already carries a model keeps it, so repeating the bonus does not stack a second
    // one.
    if (primaryBall->Object3D == nullptr) {
        engine::GameObject* model = engine::GameObject::Create("Boosters/Bomb", primaryBall->trans);
        engine::Transform* t = model->transform();
        t->SetLocalPosition(Vector3::zero());
        t->SetLocalScale(Vector3::one());
        t->SetLocalRotation(Quaternion::Euler(0.0f, -20.0f, 40.0f));
        primaryBall->Object3D = model;
    }
    SetArrowColor();
}

}  // namespace pellix
