#include "balls/Ball.h"

#include <cmath>

#include "balls/BallPool.h"
#include "balls/BonusManager.h"
#include "balls/ChainContext.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace pellix {

using engine::Quaternion;
using engine::Time;
using engine::Vector3;

namespace {

float Diameter(const ChainContext* chain) {
    return chain->_BallPool->ballDiameter;
}

}  // namespace

void Ball::ActiveBallMove() {
    if (isButterflying) {
        MoveButterflyBall();
        return;
    }
    if (activeBallFreezeThisFrame) {
        activeBallFreezeThisFrame = false;
        return;
    }
    UpdateRecoil(true);
    isStill = false;
    const float dt = Time::deltaTime();
    if (isRecoiling) {
        distanceTravelled += recoilSpeed * dt;
    } else if (chain->pathReversing[pathId]) {
        distanceTravelled -= chain->reverseSpeed * dt;
    } else if (chain->pathsSlowed) {
        distanceTravelled += chain->speed[pathId] * dt * 0.3f;
    } else if (chain->pathsFrozen) {
        // the pusher waits; segments ahead still roll back and recoil
    } else {
        distanceTravelled += chain->speed[pathId] * dt;
    }
    Move();
}

void Ball::PassiveBallMove(Ball* previous, Ball* beforePrevious) {
    if (isButterflying) {
        MoveButterflyBall();
        return;
    }
    UpdateRecoil(false);
    if (isShot) {
        InsertShotBall(previous);
        return;
    }
    // Most balls just follow the one behind: the frame's time is read only where it is needed.
    const float D = Diameter(chain);

    if (previous->isShot) {
        // The shot behind is turning into its slot: keep clear of it and of the ball behind it.
        if (beforePrevious != nullptr &&
            Vector3::Distance(position, beforePrevious->position) < D) {
            distanceTravelled = beforePrevious->distanceTravelled + D;
        }
        const float apart = Vector3::Distance(position, previous->insertWorldPos);
        if (apart < D) {
            distanceTravelled += D - apart;
            if (!previous->hasTouchedNextBall) {
                previous->hasTouchedNextBall = true;
                if (type == BallType::Paint || type == BallType::Tnt) {
                    chain->ProcessBooster(this, previous);
                }
            }
        }
        Move();
        return;
    }

    if (isRecoiling) {
        if (isFirstRecoilingBack) {
            distanceTravelled += recoilSpeed * Time::deltaTime();
            if (previous->distanceTravelled > distanceTravelled - D) {
                // Knocked back onto the ball behind: it stops touching it, never inside it.
                distanceTravelled = previous->distanceTravelled + D;
                chain->CheckMatchFrom(this, false);
                isFirstRecoilingBack = false;
                chain->SpreadRecoilDown(this, tRecoil);
            }
        } else {
            if (!previous->isRecoiling) isRecoiling = false;
            distanceTravelled = previous->distanceTravelled + D;
        }
        Move();
        return;
    }

    const bool gap = previous->distanceTravelled < distanceTravelled - D;
    bool arrived = false;
    if (gap && !isRollingBack) {
        if (previous->isRecoiling) {
            // stays where it is while the segment behind is knocked back
        } else if (isStill) {
            if (!chain->pathReversing[pathId]) return;  // waits, not even redrawn
            distanceTravelled -= chain->reverseSpeed * Time::deltaTime();
        } else {
            distanceTravelled = previous->distanceTravelled + D;
        }
    } else if (gap) {
        distanceTravelled -= chain->rollBackSpeed * Time::deltaTime();
        if (previous->distanceTravelled > distanceTravelled - D) {
            distanceTravelled = previous->distanceTravelled + D;
            arrived = true;
        }
    } else {
        distanceTravelled = previous->distanceTravelled + D;
        isStill = false;
        arrived = isRollingBack;
    }

    if (arrived && !previous->isRollingBack) {
        isRollingBack = false;
        if (isFirstRollingBack) {
            isFirstRollingBack = false;
            chain->StartRecoil(this);
        }
        chain->CheckMatchFrom(this, false);
    }
    Move();
}

void Ball::MoveButterflyBall() {
    const float dt = Time::deltaTime();
    butterflySpeed += 4.0f * dt;
    distanceTravelled += butterflySpeed * dt;
    if (distanceTravelled > chain->_Paths[pathId].Length()) {
        if (isVisible) SetVisibility(false);
        return;
    }
    Move();
}

void Ball::Move() {
    if (inPool) return;
    const engine::VertexPath& path = chain->_Paths[pathId];
    const auto p = path.GetPointAtDistance(distanceTravelled, pathEdgeHint,
                                           engine::EndOfPathInstruction::Loop);
    position = Vector3(p.x, 0.0f, p.z);

    if (isVisible && distanceTravelled < 0.0f) {
        SetVisibility(false);
    } else if (!isVisible && distanceTravelled > 0.0f) {
        SetVisibility(true);
    }

    const Vector3* offset = &chain->initPaddingPos;
    if (!chain->_Bridges.empty()) {
        const std::vector<float>& bridges = chain->_Bridges[pathId];
        for (float bridge : bridges) {
            if (distanceTravelled > bridge - 1.0f && distanceTravelled < bridge + 1.0f) {
                const float toBridge = std::fabs(distanceTravelled - bridge);
                bool nearerTunnel = false;
                for (float tunnel : chain->_Tunnels[pathId]) {
                    if (std::fabs(distanceTravelled - tunnel) < toBridge) {
                        nearerTunnel = true;
                        break;
                    }
                }
                if (!nearerTunnel) offset = &chain->bridgePaddingPos;
                break;
            }
        }
    }
    // Asked once for both the placement and the roll: it reads two other objects.
    const bool boardSpace = DrawnInBoardSpace();
    Place(position + *offset, boardSpace);
    Rotate(boardSpace);
}

bool Ball::DrawnInBoardSpace() const {
    // Track containers sit at the world origin, so a ball under one is placed through its local
    // values: the same result without walking the parent chain for every ball every frame.
    return chain->tracksAtOrigin && trans->parent() == chain->ballsOnPathContainer[pathId] &&
           shadowTrans->parent() == trans->parent();
}

void Ball::SetBallPos(float x, float y, float z) {
    Place(Vector3(x, y, z), DrawnInBoardSpace());
}

void Ball::Place(const Vector3& p, bool boardSpace) {
    if (boardSpace) {
        trans->SetLocalPosition(p);
        shadowTrans->SetLocalPosition(p);
    } else {
        trans->SetPosition(p);
        shadowTrans->SetPosition(p);
    }
    if (type != BallType::Normal && bonus != nullptr && bonus->trans != nullptr) {
        bonus->trans->SetPosition(p);
    }
}

void Ball::Rotate() {
    // Where the ball is placed matters only to a roll that is drawn.
    Rotate(chain->spinDrawn && isVisible && DrawnInBoardSpace());
}

void Ball::Rotate(bool boardSpace) {
    // The roll is only ever seen: a hidden ball, or a board nobody draws, notes where it is
    // and nothing more.
    if (!chain->spinDrawn || !isVisible) {
        posLastFrame = position;
        return;
    }
    Roll(boardSpace);
}

void Ball::SettleRoll() {
    if (rollSlot >= 0) chain->rolls.Settle(this);
}

inline void Ball::Roll(bool boardSpace) {
    // Rolled twice in one step: the first turn goes on before the second.
    if (rollSlot >= 0) chain->rolls.Settle(this);
    const Vector3 v = (position - posLastFrame) * 2.0f;
    posLastFrame = position;
    velocity = v;
    const float sq = v.x * v.x + v.z * v.z;
    // The usual roll (a moving ball on its track or in the air over the board) is done in a
    // batch with others.
    if (type != BallType::Paint && type != BallType::Tnt && sq >= 1e-10f && boardSpace &&
        chain->rolls.Add(this)) {
        return;
    }
    RollNow();
}

void Ball::RollNow() {
    if (type == BallType::Paint || type == BallType::Tnt) {
        // Boosters turn with the track and spin on the spot.
        const auto q = chain->_Paths[pathId].GetRotationAtDistance(distanceTravelled);
        trans->SetLocalRotation(Quaternion(q.x, q.y, q.z, q.w) *
                                Quaternion::AngleAxis(distanceTravelled * 200.0f, Vector3::up()));
        return;
    }
    Spin();
}

void Ball::Spin() {
    // velocity lies in the board plane (y = 0), so the axis below is unit length.
    const float sq = velocity.x * velocity.x + velocity.z * velocity.z;
    if (sq < 1e-10f) {  // below 0.00001 per half frame the ball stands still
        rotationAxis = Vector3::zero();
        return;
    }
    const float inv = 1.0f / std::sqrt(sq);
    rotationAxis = Vector3(-velocity.z * inv, 0.0f, velocity.x * inv);  // (v / |v|) x up
    // The frame's turn is -sin(|v| D pi) radians about the heading's axis, added onto the
    // orientation so far (the ball keeps its face through the bends). Short series stand in for
    // sin: the first is exact to float precision up to 1 radian, which covers any rolling speed;
    // the half angle of the turn stays within [-0.5, 0.5].
    const float x = sq * inv * Diameter(chain) * 3.1415927f;
    float turn;
    if (x <= 1.0f) {
        const float x2 = x * x;
        turn = x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f + x2 * (-1.0f / 5040.0f))));
    } else {
        turn = std::sin(x);
    }
    const float half = -0.5f * turn;
    const float h2 = half * half;
    const float s =
        half * (1.0f + h2 * (-1.0f / 6.0f + h2 * (1.0f / 120.0f + h2 * (-1.0f / 5040.0f))));
    const float c =
        1.0f + h2 * (-0.5f + h2 * (1.0f / 24.0f + h2 * (-1.0f / 720.0f + h2 * (1.0f / 40320.0f))));
    const Quaternion q(rotationAxis.x * s, rotationAxis.y * s, rotationAxis.z * s, c);
    // A turn about an axis through the ball's own centre leaves it in place.
    if (DrawnInBoardSpace()) {
        // Both factors are unit length, so the product is too within rounding: one Newton step
        // of the reciprocal square root around 1 (no root, no division) keeps the rounding from
        // piling up frame after frame.
        // The turn's axis lies in the board plane, so its y is 0: the product without those terms.
        const Quaternion& o = trans->localRotation();
        const float qx = q.x, qz = q.z;
        const Quaternion r(c * o.x + qx * o.w - qz * o.y, c * o.y + qz * o.x - qx * o.z,
                           c * o.z + qz * o.w + qx * o.y, c * o.w - qx * o.x - qz * o.z);
        const float k = 1.5f - 0.5f * Quaternion::Dot(r, r);
        trans->SetLocalUnitRotation(Quaternion(r.x * k, r.y * k, r.z * k, r.w * k));
    } else {
        trans->SetRotation(q * trans->rotation());
    }
}

void Ball::SetVisibility(bool active) {
    isVisible = active;
    const bool booster = type == BallType::Paint || type == BallType::Tnt;
    if (inPool || !active || !booster) {
        if (meshRenderer != nullptr) meshRenderer->SetEnabled(active);
        for (auto* sr : shadowRenderers) {
            if (sr != nullptr) sr->SetEnabled(active);
        }
        if (Object3D != nullptr) Object3D->SetActive(active);
    } else {
        // Booster balls show their model; only the drop shadow is drawn under it. The model is
        // switched back on too, or a booster that entered behind the entrance stays invisible.
        if (shadowRenderers[0] != nullptr) shadowRenderers[0]->SetEnabled(true);
        if (Object3D != nullptr) Object3D->SetActive(true);
    }
    if (bonus != nullptr && bonus->sprite != nullptr) bonus->sprite->SetEnabled(active);
}

void Ball::Recoil(bool isFirst) {
    isStill = false;
    isRollingBack = false;
    isFirstRollingBack = false;
    isRecoiling = true;
    tRecoil = recoilTime;
    isFirstRecoilingBack = isFirst;
    recoilSpeed = chain->recoilSpeed;
}

void Ball::SpreadedRecoil(float timeLeft) {
    tRecoil = timeLeft;
    isFirstRecoilingBack = true;
    isRecoiling = true;
    isStill = false;
    isRollingBack = false;
    isFirstRollingBack = false;
}

void Ball::UpdateRecoil(bool isFirstBall) {
    if (!isFirstRecoilingBack) return;
    tRecoil -= Time::deltaTime();
    const float R = chain->recoilSpeed;
    const float T = chain->pathReversing[pathId] ? chain->reverseSpeed : chain->speed[pathId];
    recoilSpeed = R + (T - R) * (1.0f - tRecoil / recoilTime);
    if (tRecoil < 0.0f) {
        isRecoiling = false;
        isFirstRecoilingBack = false;
        isStill = true;
        if (!isFirstBall) chain->ShouldBallRollBack(this);
    }
}

// InsertShotBall: BallInsert.cpp.

void Ball::SetColor(int c) {
    color = c;
    if (c < 0) return;
    const auto& materials = chain->_BallPool->ballMaterials;
    if (meshRenderer != nullptr && c < static_cast<int>(materials.size())) {
        // A chained ball keeps its chain overlay as second material.
        if (meshRenderer->materials.size() >= 2) {
            meshRenderer->materials[0] = materials[c];
        } else {
            meshRenderer->SetMaterial(materials[c]);
        }
    }
    if (shadowRenderers[1] != nullptr &&
        c < static_cast<int>(chain->ballInnerShadowColors.size())) {
        shadowRenderers[1]->color = chain->ballInnerShadowColors[c];
    }
}

}  // namespace pellix
