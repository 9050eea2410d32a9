// Booster balls (TNT and paint), blasts, and the timed track effects reverse, slow and freeze.
#include <algorithm>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "balls/BonusManager.h"
#include "board/GameManager.h"
#include "board/Shooter.h"
#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix {

using engine::Vector3;

namespace {

// Recolours a chain ball and keeps the colour counts right. Bonus balls were counted as plain
// balls when they entered, so they are counted again under their new colour too.
void Repaint(GameManager& g, Ball* ball, int colour) {
    if (ball->isShot) {
        // not counted until it settles
        ball->SetColor(colour);
        return;
    }
    g.RemoveColorCount(ball);
    ball->SetColor(colour);
    const BallType kind = ball->type;
    // A hidden colour stays hidden.
    if (kind == BallType::Question && ball->meshRenderer != nullptr && g._BonusManager != nullptr &&
        g._BonusManager->questionMat) {
        ball->meshRenderer->SetMaterial(g._BonusManager->questionMat);
    }
    if (kind != BallType::Normal && kind != BallType::Chain && kind != BallType::Question &&
        !ball->IsActiveRainbow()) {
        ball->type = BallType::Normal;
        g.AddColorCount(ball);
        ball->type = kind;
    } else {
        g.AddColorCount(ball);
    }
}

// A booster ball turned into a plain ball: model gone, mesh and shading layers back.
void UndressBooster(Ball* ball) {
    if (ball->Object3D != nullptr) {
        engine::Destroy(ball->Object3D);
        ball->Object3D = nullptr;
    }
    ball->type = BallType::Normal;
    if (ball->meshRenderer != nullptr) ball->meshRenderer->SetEnabled(ball->isVisible);
    for (int layer = 1; layer <= 2; ++layer) {
        if (ball->shadowRenderers[layer] != nullptr) {
            ball->shadowRenderers[layer]->SetEnabled(ball->isVisible);
        }
    }
}

float Setting(float GameSettings::*field, float fallback) {
    return StaticData::gameSettings != nullptr ? StaticData::gameSettings->*field : fallback;
}

}  // namespace

void GameManager::ProcessBooster(Ball* booster, Ball* touching) {
    const float D = _BallPool->ballDiameter;
    if (booster->type == BallType::Paint) {
        const int colour =
            touching != nullptr && touching->type == BallType::Normal && touching->color >= 0
                ? touching->color
                : engine::Random::Range(0, colorCount);
        UndressBooster(booster);
        booster->SetColor(colour);
        AddColorCount(booster);
        const float reach = Setting(&GameSettings::paintSpraySize, 5.0f) * D;
        const Vector3 centre = booster->position;
        for (auto& chain : ballsOnPath) {
            for (Ball* b : chain) {
                if (b == booster || b->distanceTravelled < 0.0f) continue;
                if (b->type == BallType::Butterfly || b->type == BallType::Tnt ||
                    b->type == BallType::Paint) {
                    continue;
                }
                if (Vector3::Distance(b->position, centre) < reach) Repaint(*this, b, colour);
            }
        }
        return;
    }
    if (booster->type == BallType::Tnt) {
        UndressBooster(booster);
        booster->SetColor(0);
        AddColorCount(booster);
        events.Push({.type = BoardEventType::Blast,
                     .kind = BallType::Tnt,
                     .ballId = booster->id,
                     .position = booster->position});
        BombBlast(booster->position, Setting(&GameSettings::tntBlastSize, 5.0f));
    }
}

void GameManager::BombBlast(Vector3 position, float coef) {
    const float reach = _BallPool->ballDiameter * coef;
    for (int p = 0; p < _PathCount; ++p) {
        std::vector<Ball*>& chain = ballsOnPath[p];
        for (int k = static_cast<int>(chain.size()) - 1; k >= 0; --k) {
            // A TNT ball in the blast sets off a blast of its own, which may take many balls.
            if (k >= static_cast<int>(chain.size())) {
                k = static_cast<int>(chain.size());
                continue;
            }
            Ball* b = chain[k];
            if (Vector3::Distance(b->position, position) >= reach) continue;
            ClearQuestionBall(p, k - 1);
            ClearQuestionBall(p, k + 1);
            if (DestroyBall(b)) CheckBallAboveDestroy(p, k);
        }
    }
}

void GameManager::WaitOneFrameAndBlastBomb(Vector3 position) {
    StartRoutine(BlastBombNextFrame(position));
}

engine::Routine GameManager::BlastBombNextFrame(Vector3 position) {
    co_await engine::NextFrame();
    BombBlast(position, 3.0f);
    events.Push({.type = BoardEventType::Blast, .kind = BallType::Bomb, .position = position});
}

// Each effect runs once at a time: a second trigger while it runs does not extend it.
void GameManager::ReversePath(int p) {
    if (p < 0 || p >= static_cast<int>(pathReversing.size()) || pathReversing[p]) return;
    pathReversing[p] = true;
    StartRoutine(ReverseTimer(p));
}

engine::Routine GameManager::ReverseTimer(int p) {
    co_await engine::WaitSeconds(1.0f);
    co_await engine::WaitSeconds(1.0f);
    pathReversing[p] = false;
}

void GameManager::SlowPaths() {
    if (pathsSlowed) return;
    pathsSlowed = true;
    StartRoutine(SlowTimer());
}

engine::Routine GameManager::SlowTimer() {
    co_await engine::WaitSeconds(3.0f);
    pathsSlowed = false;
}

void GameManager::FreezePaths() {
    if (pathsFrozen) return;
    pathsFrozen = true;
    StartRoutine(FreezeTimer());
}

engine::Routine GameManager::FreezeTimer() {
    co_await engine::WaitSeconds(3.0f);
    // A bonus loaded in the shooter keeps the tracks frozen until it is fired.
    if (_BonusManager == nullptr || !_BonusManager->usingBonus) pathsFrozen = false;
}

void GameManager::SetMainBallType(int n) {
    if (_Shooter == nullptr || _Shooter->primaryBall == nullptr) return;
    Ball* b = _Shooter->primaryBall;
    switch (n) {
        case 1:
            b->type = BallType::Fireball;
            break;
        case 2:
            b->type = BallType::Arrow;
            break;
        case 3:
            b->type = BallType::Rainbow;
            break;
        case 4:
            b->type = BallType::Bomb;
            break;
        case 7:
            b->type = BallType::Paint;
            break;
        default:
            break;
    }
}

}  // namespace pellix
