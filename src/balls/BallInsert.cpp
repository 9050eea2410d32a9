// The swing-in of a shot that has landed in a chain: it turns around the ball it touched (or,
// once it meets it, around the ball behind its slot) until it sits in line, then takes its place.
#include <algorithm>
#include <cmath>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "balls/ChainContext.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/scene/Transform.h"

namespace pellix {

using engine::Quaternion;
using engine::Time;
using engine::Vector3;

namespace {

bool InPlayOn(const Ball* b, int pathId) {
    return b != nullptr && !b->inPool && b->onPath && b->pathId == pathId;
}

}  // namespace

void Ball::InsertShotBall(Ball* previous) {
    const float D = chain->_BallPool->ballDiameter;
    const float turn = rotSpeed * Time::deltaTime();
    Ball* T = touchedBall;

    if (!hasTouchedPreviousBall) {
        if (!InPlayOn(T, pathId)) {
            chain->SettleInsertingShot(this);
            return;
        }
        if (previous != nullptr && Vector3::Distance(position, previous->position) < D) {
            // The shot reaches the ball behind its slot: from now on it turns around that one.
            hasTouchedPreviousBall = true;
            insertBallClockWise = !insertBallClockWise;
            const Vector3 ahead = chain->PathPoint(pathId, previous->distanceTravelled + D);
            angle = Vector3::SignedAngle(position - previous->position, ahead - previous->position,
                                         Vector3::up());
            if (previous->type == BallType::Paint || previous->type == BallType::Tnt) {
                chain->ProcessBooster(previous, this);
                // A TNT blast may have taken the shot or its neighbours with it.
                if (inPool || !onPath || !isShot) return;
            }
        } else {
            angle += insertBallClockWise ? -turn : turn;
            const Vector3 back =
                (chain->PathPoint(pathId, T->distanceTravelled - D) - T->position).normalized();
            position = T->position + (Quaternion::AngleAxis(-angle, Vector3::up()) * back) * D;
            if (insertBallClockWise == (angle < 0.0f)) {
                isShot = false;
                distanceTravelled = T->distanceTravelled - D;
                // A fast chain (the entry rush) can carry the ball behind into the slot within
                // the frame the shot arrives: the shot then lines up in front of it.
                if (previous != nullptr) {
                    distanceTravelled =
                        std::max(distanceTravelled, previous->distanceTravelled + D);
                }
                chain->ForgetInsertingShot(this);
                chain->AddColorCount(this);
                if (previous == nullptr) {
                    ActiveBallMove();
                } else {
                    Move();
                    // The shot is now the rear of T's segment and carries its role.
                    if (T->isStill) {
                        isStill = true;
                        T->isStill = false;
                    } else if (T->isRollingBack) {
                        isRollingBack = true;
                        if (T->isFirstRollingBack) {
                            T->isFirstRollingBack = false;
                            isFirstRollingBack = true;
                        }
                    } else if (T->isRecoiling) {
                        isRecoiling = true;
                        recoilSpeed = T->recoilSpeed;
                        if (T->isFirstRecoilingBack) {
                            T->isFirstRecoilingBack = false;
                            isFirstRecoilingBack = true;
                            tRecoil = T->tRecoil;
                        }
                    }
                }
                chain->CheckMatchFrom(this, true);
                return;
            }
            insertWorldPos = Vector3(position.x, T->trans->position().y, position.z);
            SetBallPos(insertWorldPos.x, insertWorldPos.y, insertWorldPos.z);
            Rotate();
            return;
        }
    }

    // Turning around the ball behind the slot.
    if (previous == nullptr) {
        chain->SettleInsertingShot(this);
        return;
    }
    angle += insertBallClockWise ? -turn : turn;
    const Vector3 ahead =
        (chain->PathPoint(pathId, previous->distanceTravelled + D) - previous->position)
            .normalized();
    position = previous->position + (Quaternion::AngleAxis(-angle, Vector3::up()) * ahead) * D;
    if (insertBallClockWise == (angle < 0.0f)) {
        isShot = false;
        distanceTravelled = previous->distanceTravelled + D;
        chain->ForgetInsertingShot(this);
        Move();
        chain->AddColorCount(this);
        if (previous->isRecoiling) {
            isRecoiling = true;
            tRecoil = previous->tRecoil;
        }
        if (previous->isRollingBack) isRollingBack = true;
        chain->CheckInsertShot(this);
        chain->CheckMatchFrom(this, true);
        return;
    }
    const float height =
        InPlayOn(T, pathId) ? T->trans->position().y : previous->trans->position().y;
    insertWorldPos = Vector3(position.x, height, position.z);
    SetBallPos(insertWorldPos.x, insertWorldPos.y, insertWorldPos.z);
    Rotate();
}

}  // namespace pellix
