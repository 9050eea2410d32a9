/*
 * Creates the board's balls up front and recycles them, so taking one is normally a flag change
 * rather than an allocation. InitializePool sizes and fills the pool and captures the looks that
 * undressing restores, so it has to run first. After that a ball is activated on its way out, may
 * be dressed as a butterfly or booster, and is stripped of dressing, effects and marker on its way
 * back. The pool keeps ownership throughout; callers hold raw pointers.
 */
#include "balls/BallPool.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "balls/Ball.h"
#include "balls/BonusManager.h"
#include "balls/ChainContext.h"
#include "engine/core/Quaternion.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace pellix {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

BallPool::~BallPool() = default;

void BallPool::InitializePool() {
    ballDiameter = ballTemplateScale;
    // The size is capped by how many balls fit on the tracks, plus five spare. With D 0.5, tracks
    // of 40.2 and 30 units hold 81 + 60 = 141 balls; 50 targets, counted once per track, on a
    // configured 0 give min(141, 100) + 5 = 105.
    int sum = 0;
    for (const engine::VertexPath& path : chain->_Paths) {
        poolSize += chain->_ballTargets;
        sum += static_cast<int>(std::ceil(path.Length() / ballDiameter));
    }
    poolSize = std::min(sum, poolSize) + 5;
    InstantiateBalls();
    // This has to happen before a ball is dressed as a butterfly, since dressing changes these
    // same values.
    if (!poolBalls.empty()) {
        const Ball& first = *poolBalls[0];
        if (first.shadowRenderers[1] != nullptr)
            innerShadowSprite = first.shadowRenderers[1]->sprite;
        if (first.shadowRenderers[0] != nullptr) dropShadowColor = first.shadowRenderers[0]->color;
        if (first.shadowRenderers[2] != nullptr) shineColor = first.shadowRenderers[2]->color;
    }
}

void BallPool::InstantiateBalls() {
    poolBalls.reserve(static_cast<size_t>(poolSize) * 2);
    // Starting at the present count makes a repeated call add only the missing balls, and keeps
    // each id equal to its index.
    for (int id = static_cast<int>(poolBalls.size()); id < poolSize; ++id)
        InstantiateBall(id);
}

Ball* BallPool::InstantiateBall(int id) {
    auto ball = std::make_unique<Ball>();
    Ball* b = ball.get();
    b->id = id;
    b->type = BallType::Normal;
    b->inPool = true;
    b->isDestroyed = false;
    b->chain = chain;

    GameObject* visual = GameObject::Create("Ball_" + std::to_string(id), poolContainer);
    visual->transform()->SetLocalScale(Vector3::one() * ballTemplateScale);
    auto* mr = visual->AddComponent<engine::MeshRenderer>();
    mr->mesh = ballMesh;
    if (!ballMaterials.empty()) mr->SetMaterial(ballMaterials[0]);
    b->trans = visual->transform();
    b->meshRenderer = mr;

    GameObject* shadow = GameObject::Create("Shadow_" + std::to_string(id), poolContainer);
    shadow->transform()->SetLocalScale(Vector3::one() * ballTemplateScale);
    static const char* const kLayers[3] = {"DropShadow", "InnerShadow", "Shine"};
    for (int i = 0; i < 3; ++i) {
        GameObject* layer = GameObject::Create(kLayers[i], shadow->transform());
        auto* sr = layer->AddComponent<engine::SpriteRenderer>();
        sr->sortingOrder = i == 0 ? -1 : i;
        b->shadowRenderers[i] = sr;
    }
    b->shadowRenderers[0]->sprite = dropShadowSprite;
    b->shadowRenderers[0]->color = Color(0, 0, 0, 0.3f);
    b->shadowRenderers[1]->sprite = largeInnerShadowSprite;
    b->shadowRenderers[2]->sprite = shineSprite;
    b->shadowRenderers[2]->color = Color(1, 1, 1, 0.8f);
    b->shadowTrans = shadow->transform();

    poolBalls.push_back(std::move(ball));
    // True only when growing on demand: with 105 balls, id 105 raises poolSize to 106, which is
    // the next new id.
    if (id >= poolSize) poolSize = id + 1;
    b->SetVisibility(false);
    return b;
}

Ball* BallPool::GetBallFromPool() {
    // The lowest free id is taken first. Nothing here sets a colour, a type or a position.
    for (auto& ball : poolBalls) {
        if (ball->inPool) {
            ActivateBall(ball.get());
            return ball.get();
        }
    }
    // The pool never runs dry: it grows by one ball.
    Ball* grown = InstantiateBall(poolSize);
    ActivateBall(grown);
    return grown;
}

void BallPool::ActivateBall(Ball* ball) {
    ball->isDestroyed = false;
    ball->inPool = false;
    ball->SetVisibility(true);
}

void BallPool::PutBallBackToPool(Ball* ball) {
    ball->SettleRoll();  // its turn this step goes on before it is parked
    // The event is pushed before the reset because it copies the kind, which is wiped below. A
    // ball that is already parked is not reported a second time.
    if (chain != nullptr && !ball->inPool) {
        chain->events.Push({.type = BoardEventType::BallRemoved,
                            .kind = ball->type,
                            .destroyed = ball->isDestroyed,
                            .pathId = static_cast<int8_t>(ball->pathId),
                            .ballId = ball->id,
                            .color = ball->color,
                            .position = ball->trans->position()});
    }
    if (ball->fxPS != nullptr) {
        engine::Destroy(ball->fxPS);
        ball->fxPS = nullptr;
    }
    // Undoes DressAsButterfly's changes to the shadow layers. Clearing the pointer keeps a second
    // return from destroying the visual again.
    if (ball->butterfly != nullptr) {
        engine::Destroy(ball->butterfly);
        ball->butterfly = nullptr;
        ball->isButterflying = false;
        ball->shadowRenderers[0]->color = dropShadowColor;
        ball->shadowRenderers[1]->sprite = innerShadowSprite;
        ball->shadowRenderers[1]->color = Color::white();
        ball->shadowRenderers[2]->color = shineColor;
    }
    if (ball->Object3D != nullptr) {
        engine::Destroy(ball->Object3D);
        ball->Object3D = nullptr;
    }
    ball->isShot = false;
    ball->isStill = false;
    ball->isRollingBack = false;
    ball->isFirstRollingBack = false;
    ball->isRecoiling = false;
    ball->isFirstRecoilingBack = false;
    ball->activeBallFreezeThisFrame = false;
    ball->inPool = true;
    ball->onPath = false;
    ball->SetVisibility(false);
    ball->trans->SetParent(poolContainer);
    ball->shadowTrans->SetParent(poolContainer);
    // Both branches end with the type at Normal. RemoveBonusFromBall needs the old type and colour
    // to undo a marker, so neither may be reset before this call.
    if (chain != nullptr && chain->_BonusManager != nullptr) {
        chain->_BonusManager->RemoveBonusFromBall(ball);
    } else {
        ball->type = BallType::Normal;
    }
}

void BallPool::DressAsButterfly(Ball* ball) {
    // -1 lies outside the material range, so BonusManager's index checks find no colour to paint,
    // and the special type makes AttachBonusToBall leave the ball alone.
    ball->color = -1;
    ball->type = BallType::Butterfly;
    if (butterflyBallMaterial) ball->meshRenderer->SetMaterial(butterflyBallMaterial);
    ball->shadowRenderers[1]->color = Color::white();
    ball->shadowRenderers[1]->sprite = largeInnerShadowSprite;
    ball->shadowRenderers[0]->color = Color(0, 0, 0, 0.15f);
    ball->shadowRenderers[2]->color.a = 0.9f;
    GameObject* visual = GameObject::Create("Butterfly", ball->shadowTrans);
    GameObject* body = GameObject::Create("Body", visual->transform());
    body->transform()->SetLocalPosition(Vector3(0.0f, 0.0f, -0.03f));
    ball->butterfly = visual;
}

void BallPool::DressAsBooster(Ball* ball, BallType kind) {
    ball->color = -1;
    ball->type = kind;
    ball->meshRenderer->SetEnabled(false);
    ball->shadowRenderers[1]->SetEnabled(false);
    ball->shadowRenderers[2]->SetEnabled(false);
    GameObject* model =
        GameObject::Create(kind == BallType::Tnt ? "Boosters/Tnt" : "Boosters/Paint", ball->trans);
    engine::Transform* t = model->transform();
    t->SetLocalPosition(Vector3::zero());
    // Scales are relative to the ball's own transform: at a template scale of 0.5, the 40 works
    // out as 20. Kinds other than Tnt take the paint branch.
    if (kind == BallType::Tnt) {
        t->SetLocalScale(Vector3::one() * 40.0f);
        t->SetLocalRotation(Quaternion::Euler(10.0f, 0.0f, 10.0f));
    } else {
        t->SetLocalScale(Vector3(0.65f, 0.6f, 0.65f));
        t->SetLocalRotation(Quaternion::Euler(8.0f, 0.0f, 8.0f));
    }
    ball->Object3D = model;
}

int BallPool::ParkedCount() const {
    int n = 0;
    for (const auto& ball : poolBalls)
        n += ball->inPool ? 1 : 0;
    return n;
}

}  // namespace pellix
