// Shot flight, collision sampling, the effect of each shot kind and the insertion of plain and
// rainbow shots into a chain.
#include <algorithm>
#include <array>
#include <cmath>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "board/GameManager.h"
#include "difficulty/RatePerformance.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix {

using engine::Time;
using engine::Vector3;

namespace {

bool IsBooster(const Ball* b) {
    return b->type == BallType::Tnt || b->type == BallType::Paint;
}

float MegaFireballReach() {
    return StaticData::gameSettings != nullptr ? StaticData::gameSettings->diameterMegaFireball
                                               : 5.0f;
}

}  // namespace

Vector3 GameManager::PathPoint(int p, float d) const {
    // Held to the track: the neighbour points of a ball at the entrance or the exit would
    // otherwise wrap to the other end, and the side a shot lands on would be decided against a
    // direction pointing across the board.
    const float L = _Paths[p].Length();
    const float at = d < 0.0f ? 0.0f : (d > L ? L : d);
    const auto q = _Paths[p].GetPointAtDistance(at, engine::EndOfPathInstruction::Loop);
    return Vector3(q.x, 0.0f, q.z);
}

// ---------------------------------------------------------------------------------------------
// Launch and flight

void GameManager::Shoot(Ball* ball, Vector3 direction) {
    // Room for every shot the board can hold at once, taken on the first shot, not mid-play.
    if (insertingShots.capacity() < 32) {
        insertingShots.reserve(32);
        pendingJunctions.reserve(32);
        _AM.inFields.reserve(ballsToDestroy.capacity());
    }
    ballsBeingShotCount += 1;
    totalShot += 1;
    ballsBeingShot.push_back(ball);

    ball->isShot = true;
    ball->onPath = false;
    ball->shotDirection = Vector3(direction.x, 0.0f, direction.z);
    ball->timeShot = 0.0f;
    ball->touchedBall = nullptr;
    ball->hasTouchedNextBall = false;
    ball->hasTouchedPreviousBall = false;
    ball->angle = 0.0f;
    const Vector3 world = ball->trans->position();
    if (ballsBeingShotContainer != nullptr) {
        ball->trans->SetParent(ballsBeingShotContainer);
        ball->shadowTrans->SetParent(ballsBeingShotContainer);
    }
    // A held ball is drawn smaller than a chain ball; in the air it has its board size again.
    const Vector3 boardScale = Vector3::one() * _BallPool->ballTemplateScale;
    ball->trans->SetLocalScale(boardScale);
    ball->shadowTrans->SetLocalScale(boardScale);
    ball->position = Vector3(world.x, 0.0f, world.z);
    ball->posLastFrame = ball->position;

    _AM.gm = this;
    _AM.AutoAim(ball);
    TrackShotLaunched();
}

void GameManager::MoveShots() {
    // Junctions of shots settled early are tested here, while no chain walk is running.
    while (!pendingJunctions.empty()) {
        Ball* settled = pendingJunctions.back();
        pendingJunctions.pop_back();
        if (!settled->inPool && settled->onPath && !settled->isShot) CheckMatchFrom(settled, true);
    }
    // A shot whose pivot went missing without passing through DestroyBall still settles.
    for (int k = static_cast<int>(insertingShots.size()) - 1; k >= 0; --k) {
        if (k >= static_cast<int>(insertingShots.size())) continue;
        Ball* s = insertingShots[k];
        const int idx = IndexOnPath(s);
        const std::vector<Ball*>& chain = ballsOnPath[s->pathId];
        const bool pivotOk = s->hasTouchedPreviousBall
                                 ? idx > 0
                                 : (idx >= 0 && idx + 1 < static_cast<int>(chain.size()) &&
                                    s->touchedBall != nullptr && !s->touchedBall->inPool &&
                                    s->touchedBall->onPath && s->touchedBall->pathId == s->pathId);
        if (!pivotOk) SettleInsertingShot(s);
    }

    const float dt = Time::deltaTime();
    const float flight = SpeedValue(Speed::Shot);
    for (int k = static_cast<int>(ballsBeingShot.size()) - 1; k >= 0; --k) {
        // An effect (a win, a blast) may have changed the list under this loop.
        if (k >= static_cast<int>(ballsBeingShot.size())) continue;
        Ball* shot = ballsBeingShot[k];
        if (shot->timeShot > destroyBallAfter) {
            DestroyShotBall(shot);
            continue;
        }
        shot->timeShot += dt;
        shot->position += shot->shotDirection * (dt * flight);
        shot->position.y = 0.0f;
        const Vector3 drawn = shot->position + shotPaddingPos;
        shot->SetBallPos(drawn.x, drawn.y, drawn.z);
        ProcessShotBall(shot);
        if (!shot->inPool && !shot->onPath) {
            shot->Rotate();
            if (shot->fxPS != nullptr) shot->fxPS->transform()->SetPosition(drawn);
        }
    }
}

void GameManager::DestroyShotBall(Ball* shot) {
    auto it = std::find(ballsBeingShot.begin(), ballsBeingShot.end(), shot);
    if (it != ballsBeingShot.end()) {
        ballsBeingShot.erase(it);
        ballsBeingShotCount -= 1;
    }
    // A win during the shot's own effect may have parked it already.
    if (!shot->inPool) _BallPool->PutBallBackToPool(shot);
}

void GameManager::DiscardShotsInFlight() {
    while (!ballsBeingShot.empty())
        DestroyShotBall(ballsBeingShot.back());
}

// ---------------------------------------------------------------------------------------------
// Touch tests

bool GameManager::IsTouchingBall(Vector3 point, const Ball* ball, float coeff) const {
    return Vector3::Distance(point, ball->position) < _BallPool->ballDiameter * coeff;
}

bool GameManager::IsTouchingBall(Vector3 point, const Ball* ball) const {
    const float D = _BallPool->ballDiameter;
    if ((point - ball->position).sqrMagnitude() >= D * D) return false;
    if (ball->pathId < static_cast<int>(_Tunnels.size())) {
        for (float tunnel : _Tunnels[ball->pathId]) {
            if (std::fabs(ball->distanceTravelled - tunnel) < 0.5f) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Collision sampling and shot effects

namespace {

enum class Contact { Continue, Done };

}  // namespace

void GameManager::ProcessShotBall(Ball* shot) {
    const Vector3 flown = shot->position - shot->posLastFrame;
    const float s = flown.magnitude();
    if (checkStep <= 0.0f) return;
    const int steps = static_cast<int>(std::ceil(s / checkStep));
    if (steps <= 0) return;
    const Vector3 dir = shot->shotDirection.normalized();
    const float D = _BallPool->ballDiameter;
    const bool mega = shot->type == BallType::MegaFireball;
    const float megaReach = mega ? MegaFireballReach() : 0.0f;
    // Balls outside the box around this frame's flight cannot be touched by any sample.
    const float reach = D * (mega ? std::max(megaReach, 1.0f) : 1.0f);
    const float minX = std::min(shot->posLastFrame.x, shot->position.x) - reach;
    const float maxX = std::max(shot->posLastFrame.x, shot->position.x) + reach;
    const float minZ = std::min(shot->posLastFrame.z, shot->position.z) - reach;
    const float maxZ = std::max(shot->posLastFrame.z, shot->position.z) + reach;
    const auto inBox = [&](const Vector3& tp) {
        return !(tp.x < minX || tp.x > maxX || tp.z < minZ || tp.z > maxZ);
    };

    // Each chain's balls inside the box lie between a first and a last index, found once here:
    // the samples test only that stretch, in the same order as a walk over the whole chain
    // would. A fireball that destroys balls on its way changes the chains; from then on the
    // samples walk every ball again.
    constexpr int kRangedPaths = 8;
    std::array<int, kRangedPaths> firstIn{};
    std::array<int, kRangedPaths> lastIn{};
    bool ranged = _PathCount <= kRangedPaths;
    if (ranged) {
        bool any = false;
        for (int p = 0; p < _PathCount; ++p) {
            const std::vector<Ball*>& chain = ballsOnPath[p];
            const int n = static_cast<int>(chain.size());
            int first = 0;
            while (first < n && !inBox(chain[first]->position))
                ++first;
            int last = n - 1;
            while (last > first && !inBox(chain[last]->position))
                --last;
            firstIn[p] = first;
            lastIn[p] = first < n ? last : -1;
            any = any || first < n;
        }
        if (!any) return;  // nothing within reach of this frame's flight
    }

    for (int j = 1; j <= steps; ++j) {
        const float along = static_cast<float>(j) * checkStep;
        const Vector3 q = along > s ? shot->position : shot->posLastFrame + dir * along;
        for (int p = 0; p < _PathCount; ++p) {
            std::vector<Ball*>& chain = ballsOnPath[p];
            int i = ranged ? firstIn[p] : 0;
            while (i < static_cast<int>(chain.size()) && (!ranged || i <= lastIn[p])) {
                Ball* T = chain[i];
                const Vector3& tp0 = T->position;
                if (!inBox(tp0) || T->distanceTravelled < 0.0f || T->isButterflying ||
                    !(mega ? IsTouchingBall(q, T, megaReach) : IsTouchingBall(q, T))) {
                    ++i;
                    continue;
                }
                if (ratePerformance != nullptr) ratePerformance->AddHit(T->distanceTravelled);

                switch (shot->type) {
                    case BallType::Normal:
                    case BallType::Rainbow: {
                        if (IsBooster(T)) {
                            ProcessBooster(T, shot);
                            DestroyShotBall(shot);
                            return;
                        }
                        // Snap the shot against T, then decide on which side it goes.
                        const Vector3 tp = T->position;
                        const Vector3 off = q - tp;
                        const Vector3 snapped =
                            off.sqrMagnitude() > 1e-12f ? tp + off.normalized() * D : tp;
                        const Vector3 ahead = PathPoint(p, T->distanceTravelled + D);
                        const Vector3 behind = PathPoint(p, T->distanceTravelled - D);
                        const float h =
                            Vector3::SignedAngle(snapped - tp, ahead - tp, Vector3::up());
                        const float m =
                            Vector3::SignedAngle(tp - snapped, tp - behind, Vector3::up());
                        int slot = 0;
                        int rollCheck = 0;
                        if (std::fabs(m) > std::fabs(h)) {
                            slot = i + 1;
                            rollCheck = i + 2;
                            shot->hasTouchedPreviousBall = true;
                            shot->hasTouchedNextBall = false;
                            shot->insertBallClockWise = h > 0.0f;
                            shot->angle = h;
                        } else {
                            // Behind the rear half of the entrance ball there is no room: the
                            // shot flies on.
                            if (T->distanceTravelled < 1.5f * D) {
                                ++i;
                                continue;
                            }
                            slot = i;
                            rollCheck = i + 1;
                            shot->hasTouchedNextBall = true;
                            shot->hasTouchedPreviousBall = false;
                            shot->insertBallClockWise = m > 0.0f;
                            shot->angle = m;
                        }
                        shot->position = snapped;
                        shot->onPath = true;
                        auto it = std::find(ballsBeingShot.begin(), ballsBeingShot.end(), shot);
                        if (it != ballsBeingShot.end()) {
                            ballsBeingShot.erase(it);
                            ballsBeingShotCount -= 1;
                        }
                        chain.insert(chain.begin() + slot, shot);
                        ballsOnPathCount[p] += 1;
                        _ballsLeft += 1;
                        shot->pathId = p;
                        if (ballsOnPathContainer[p] != nullptr) {
                            shot->SettleRoll();
                            shot->trans->SetParent(ballsOnPathContainer[p]);
                            shot->shadowTrans->SetParent(ballsOnPathContainer[p]);
                        }
                        shot->touchedBall = T;
                        shot->distanceTravelled = T->distanceTravelled;
                        shot->insertWorldPos =
                            Vector3(snapped.x, T->trans->position().y, snapped.z);
                        insertingShots.push_back(shot);
                        ShouldBallRollBack(p, rollCheck);
                        return;
                    }
                    case BallType::Fireball:
                    case BallType::MegaFireball:
                    case BallType::Arrow: {
                        ClearQuestionBall(p, i - 1);
                        ClearQuestionBall(p, i + 1);
                        const bool destroyed = DestroyBall(T);
                        ranged = false;  // the chains changed under the stretches found above
                        // The last ball of the level ends it, and the shots in flight with it.
                        if (shot->inPool) return;
                        if (destroyed) CheckBallAboveDestroy(p, i);
                        if (shot->type == BallType::Arrow) {
                            events.Push({.type = BoardEventType::ShotHit,
                                         .kind = BallType::Arrow,
                                         .position = shot->position});
                            DestroyShotBall(shot);
                            return;
                        }
                        // The fireball flies on through the chain; the ball now at i is the one
                        // that stood ahead of T.
                        if (!destroyed) ++i;
                        continue;
                    }
                    case BallType::Bomb:
                        events.Push({.type = BoardEventType::ShotHit,
                                     .kind = BallType::Bomb,
                                     .position = shot->position});
                        BombBlast(shot->position, 3.0f);
                        DestroyShotBall(shot);
                        return;
                    case BallType::Electric: {
                        events.Push({.type = BoardEventType::ShotHit,
                                     .kind = BallType::Electric,
                                     .position = shot->position});
                        if (T->type == BallType::Butterfly) {
                            // nothing to clear
                        } else if (T->type == BallType::Question) {
                            ClearQuestionBall(p, i);
                        } else if (IsBooster(T)) {
                            ProcessBooster(T, shot);
                        } else {
                            const int colour = T->color;
                            for (int t = 0; t < _PathCount; ++t) {
                                std::vector<Ball*>& track = ballsOnPath[t];
                                for (int k = static_cast<int>(track.size()) - 1; k >= 0; --k) {
                                    if (k >= static_cast<int>(track.size())) {
                                        k = static_cast<int>(track.size());
                                        continue;
                                    }
                                    Ball* z = track[k];
                                    if (z->type == BallType::Question || z->color != colour)
                                        continue;
                                    ClearQuestionBall(t, k - 1);
                                    ClearQuestionBall(t, k + 1);
                                    if (DestroyBall(z)) CheckBallAboveDestroy(t, k);
                                    if (shot->inPool) return;
                                }
                            }
                        }
                        DestroyShotBall(shot);
                        return;
                    }
                    case BallType::Paint: {
                        const int last = static_cast<int>(chain.size()) - 1;
                        for (int k = std::max(i - 2, 0); k <= std::min(i + 2, last); ++k) {
                            Ball* z = chain[k];
                            // An inserting shot is counted only once it settles.
                            if (z->isShot) continue;
                            if (z->type != BallType::Normal && z->type != BallType::Chain) continue;
                            RemoveColorCount(z);
                            z->SetColor(shot->color);
                            AddColorCount(z);
                        }
                        DestroyShotBall(shot);
                        return;
                    }
                    default:
                        ++i;
                        continue;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Hand-over and early settling

void GameManager::CheckInsertShot(Ball* S) {
    std::vector<Ball*>& chain = ballsOnPath[S->pathId];
    const int n = static_cast<int>(chain.size());
    const int s = IndexOnPath(S);
    if (s < 0 || s + 1 >= n) return;
    Ball* A = chain[s + 1];
    const float D = _BallPool->ballDiameter;
    if (S->distanceTravelled < A->distanceTravelled - D) return;
    A->isStill = false;
    A->isFirstRecoilingBack = false;
    A->isFirstRollingBack = false;
    if (S->isRecoiling) {
        for (int i = s + 1; i < n; ++i) {
            Ball* b = chain[i];
            if (i > s + 1 && (b->isStill || b->isFirstRollingBack || b->isFirstRecoilingBack)) {
                break;
            }
            b->isRecoiling = true;
            b->isRollingBack = false;
        }
    } else if (S->isRollingBack) {
        for (int i = s + 1; i < n; ++i) {
            Ball* b = chain[i];
            if (i > s + 1 && (b->isStill || b->isFirstRollingBack || b->isFirstRecoilingBack)) {
                break;
            }
            b->isRollingBack = true;
            b->isRecoiling = false;
        }
    }
}

namespace {

// Settles an inserting shot at once, ignoring `skip` (a ball about to leave the chain).
void SettleShot(GameManager& g, Ball* shot, const Ball* skip) {
    g.ForgetInsertingShot(shot);
    if (!shot->isShot || !shot->onPath) return;
    std::vector<Ball*>& chain = g.ballsOnPath[shot->pathId];
    const int idx = g.IndexOnPath(shot);
    if (idx < 0) return;
    const int n = static_cast<int>(chain.size());
    const float D = g._BallPool->ballDiameter;
    int pi = idx - 1;
    if (pi >= 0 && chain[pi] == skip) --pi;
    int ni = idx + 1;
    if (ni < n && chain[ni] == skip) ++ni;
    Ball* prev = pi >= 0 ? chain[pi] : nullptr;
    Ball* next = ni < n ? chain[ni] : nullptr;
    // It takes the slot next to the nearest ball behind it; with nothing behind, the one just
    // behind the ball ahead. It never lands on or past its neighbours, so the chain order holds.
    shot->isShot = false;
    if (prev != nullptr) {
        float d = prev->distanceTravelled + D;
        if (next != nullptr && d >= next->distanceTravelled) {
            d = 0.5f * (prev->distanceTravelled + next->distanceTravelled);
        }
        shot->distanceTravelled = d;
        if (prev->isRecoiling) {
            shot->isRecoiling = true;
            shot->tRecoil = prev->tRecoil;
        }
        if (prev->isRollingBack) shot->isRollingBack = true;
    } else if (next != nullptr) {
        shot->distanceTravelled = next->distanceTravelled - D;
        if (next->isStill) {
            shot->isStill = true;
            next->isStill = false;
        }
    }
    g.AddColorCount(shot);
    shot->Move();
    if (prev != nullptr && skip == nullptr) g.CheckInsertShot(shot);
    g.pendingJunctions.push_back(shot);
}

}  // namespace

void GameManager::ForgetInsertingShot(const Ball* shot) {
    auto it = std::find(insertingShots.begin(), insertingShots.end(), shot);
    if (it != insertingShots.end()) insertingShots.erase(it);
}

void GameManager::SettleInsertingShot(Ball* shot) {
    SettleShot(*this, shot, nullptr);
}

void GameManager::SettleShotsAround(const Ball* leaving) {
    // Called while `leaving` is still in its chain: the shots turning around it settle as if it
    // were already gone.
    const int p = leaving->pathId;
    const std::vector<Ball*>& chain = ballsOnPath[p];
    for (int k = static_cast<int>(insertingShots.size()) - 1; k >= 0; --k) {
        if (k >= static_cast<int>(insertingShots.size())) continue;
        Ball* s = insertingShots[k];
        if (s == leaving || s->pathId != p) continue;
        const Ball* pivot = s->touchedBall;
        if (s->hasTouchedPreviousBall) {
            const int idx = IndexOnPath(s);
            pivot = idx > 0 ? chain[idx - 1] : nullptr;
        }
        if (pivot == leaving) SettleShot(*this, s, leaving);
    }
}

}  // namespace pellix
