/*
 * Puts markers on plain balls and takes them off again, and makes the random picks of marker kind
 * and delay. Markers are pooled, and marker and ball point at each other while linked. Chained and
 * question balls show theirs through the mesh materials, while other kinds use a sprite and are
 * also listed in activeBonuses. RemoveBonusFromBall decides what to restore from the ball's
 * current type, so that type must not change while a marker is attached.
 */
#include "balls/BonusManager.h"

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "balls/ChainContext.h"
#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace pellix {

using engine::Random;

// Initialize, BonusManagerUpdate, the in-level bonuses and the shot effects act on the board:
// board/BonusManagerTimed.cpp.

float BonusManager::GetNextBonusTime() {
    if (timeBonusSpawn.size() < 2) return 0.0f;
    return Random::Range(timeBonusSpawn[0], timeBonusSpawn[1]);
}

BallType BonusManager::GetBonusType() {
    // With weights 3, 0 and 2, a roll of 3 passes the first kind and becomes 0, passes the zero
    // weight and lands on the third. The odds hold only if totalWeight is the sum of the
    // non-negative weights; a roll past the list gives Reverse.
    int r = Random::Range(0, totalWeight);
    for (const BonusWeight& kind : bonusWeights) {
        const int w = kind.weight > 0 ? kind.weight : 0;
        if (r < w) return kind.kind;
        r -= w;
    }
    return BallType::Reverse;
}

void BonusManager::SetBallType(Ball* ball) {
    // One roll serves both kinds: at 10 and 5 percent, 0-9 gives Chain, 10-14 gives Question, and
    // the rest stay plain.
    const int a = Random::Range(0, 100);
    if (a < chainBallPercent) {
        AttachBonusToBall(ball, BallType::Chain);
    } else if (a < chainBallPercent + questionBallPercent) {
        AttachBonusToBall(ball, BallType::Question);
    }
}

BonusElement* BonusManager::GetFromPool() {
    for (auto& e : bonusPool) {
        // The marker is still free when returned; until the caller sets isActive, another call
        // would hand out the same one.
        if (!e->isActive) return e.get();
    }
    auto e = std::make_unique<BonusElement>();
    engine::GameObject* go =
        engine::GameObject::Create("Bonus_" + std::to_string(poolLength), bonusContainer);
    e->trans = go->transform();
    e->sprite = go->AddComponent<engine::SpriteRenderer>();
    e->sprite->sortingOrder = 5;
    e->sprite->SetEnabled(false);
    bonusPool.push_back(std::move(e));
    poolLength = static_cast<int>(bonusPool.size());
    return bonusPool.back().get();
}

void BonusManager::AttachBonusToBall(Ball* ball, BallType kind) {
    if (ball->type != BallType::Normal) return;
    ball->type = kind;
    BonusElement* e = GetFromPool();
    e->type = kind;
    e->ball = ball;
    e->isActive = true;
    e->t = 0.0f;
    ball->bonus = e;
    auto* mr = ball->meshRenderer;
    const auto& materials = chain->_BallPool->ballMaterials;
    const bool hasColour = ball->color >= 0 && ball->color < static_cast<int>(materials.size());
    if (kind == BallType::Question) {
        if (questionMat && mr != nullptr) mr->SetMaterial(questionMat);
        e->sprite->sprite = nullptr;
    } else if (kind == BallType::Chain) {
        if (mr != nullptr && hasColour && chainMat) {
            // Slot 0 keeps the ball's colour and slot 1 adds the chain; removal shrinks the list
            // back to one.
            mr->materials.resize(2);
            mr->materials[0] = materials[ball->color];
            mr->materials[1] = chainMat;
        }
        e->sprite->sprite = nullptr;
    } else {
        activeBonuses.push_back(e);
        activeBonusCount += 1;
        e->color.a = 1.0f;
        e->sprite->color = e->color;
        e->sprite->SetEnabled(ball->isVisible);
    }
    if (ball->trans != nullptr) e->trans->SetPosition(ball->trans->position());
}

void BonusManager::RemoveBonusFromBall(Ball* ball) {
    BonusElement* e = ball->bonus;
    if (e != nullptr) {
        auto* mr = ball->meshRenderer;
        const auto& materials = chain->_BallPool->ballMaterials;
        const bool hasColour = ball->color >= 0 && ball->color < static_cast<int>(materials.size());
        if (ball->type == BallType::Chain) {
            if (mr != nullptr && hasColour) {
                mr->materials.resize(1);
                mr->materials[0] = materials[ball->color];
            }
            chain->CountMarkerCleared(ball->type);
        } else if (ball->type == BallType::Question) {
            if (mr != nullptr && hasColour) mr->SetMaterial(materials[ball->color]);
            chain->CountMarkerCleared(ball->type);
        } else {
            for (size_t i = 0; i < activeBonuses.size(); ++i) {
                if (activeBonuses[i] == e) {
                    activeBonuses.erase(activeBonuses.begin() + static_cast<long>(i));
                    activeBonusCount -= 1;
                    break;
                }
            }
        }
        e->sprite->SetEnabled(false);
        e->sprite->sprite = nullptr;
        e->isActive = false;
        e->ball = nullptr;
        ball->bonus = nullptr;
    }
    // This runs even without a marker, which is how a returned butterfly or booster becomes Normal
    // again.
    ball->type = BallType::Normal;
}

}  // namespace pellix
