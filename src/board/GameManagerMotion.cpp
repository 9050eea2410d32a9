// Chain motion on the tracks: the pushers, the speed table, roll-backs, knock-backs and the
// leading ball reaching the exit.
#include "board/GameManager.h"

#include <algorithm>
#include <cmath>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "difficulty/RatePerformance.h"
#include "engine/core/Time.h"

namespace pellix {

using engine::Time;
using engine::Vector3;

// ---------------------------------------------------------------------------------------------
// Chain motion

void GameManager::MoveBalls() {
    // Each path is moved on its own, from slot 0 (rearmost) towards the exit. Slot 0 makes the
    // active move and every later ball makes a passive move given the balls behind it, so a ball
    // follows neighbours that have already moved this frame.
    for (int p = 0; p < _PathCount; ++p) {
        std::vector<Ball*>& chain = ballsOnPath[p];
        const int n = static_cast<int>(chain.size());
        float leadDistance = 0.0f;
        int start = 0;
        // A shot that has turned in behind the whole chain sits in slot 0 but does not push. The
        // ball in slot 1 makes the active move first, then the shot moves with no neighbours, and
        // the loop below starts at slot 2.
        if (n > 1 && chain[0]->isShot) {
            Ball* pusher = chain[1];
            leadDistance = pusher->distanceTravelled;
            pusher->ActiveBallMove();
            chain[0]->PassiveBallMove(nullptr, nullptr);
            // With two balls the loop below never runs, so the exit test is made here. The pool
            // and back() tests matter because the moves just made may have removed the pusher.
            if (n == 2 && !pusher->inPool && chain.back() == pusher) CheckFurthestBall(pusher);
            start = 2;
        }
        // A match made while moving (a settling shot, a roll-back arrival) shortens the chain
        // under this loop, so its length is read again for every ball.
        for (int i = start; i < static_cast<int>(chain.size()); ++i) {
            Ball* ball = chain[i];
            // Read before the move, so the speed chosen below follows where the last visited ball
            // stood at the start of its step.
            leadDistance = ball->distanceTravelled;
            if (i == 0) {
                ball->ActiveBallMove();
            } else {
                ball->PassiveBallMove(chain[i - 1], i >= 2 ? chain[i - 2] : nullptr);
            }
            // Only the ball now last in the chain is tested, and not if its own move sent it to
            // the pool.
            if (!ball->inPool && i == static_cast<int>(chain.size()) - 1) CheckFurthestBall(ball);
        }
        AdjustSpeed(n > 0 ? leadDistance : 0.0f, p);
    }
}

void GameManager::AdjustSpeed(float d, int p) {
    const float L = _Paths[p].Length();
    // The percents are fractions of the track length: at 0.4 on a track of 50 units, the first
    // band ends at 20. An empty path passes 0 and lands in this band.
    if (d < fastSpeedPercent * L) {
        speed[p] = initBoostCompleted ? SpeedValue(Speed::Fast) : SpeedValue(Speed::Start);
    } else if (d < normalSpeedPercent * L) {
        speed[p] = SpeedValue(Speed::Normal);
        // One flag serves all paths, so the first chain to reach the middle band ends the Start
        // speed for every path, even after a chain falls back.
        initBoostCompleted = true;
    } else {
        speed[p] = SpeedValue(Speed::Slow);
    }
}

void GameManager::CheckFurthestBall(Ball* lead) {
    if (lead->type != BallType::Butterfly && ratePerformance != nullptr) {
        ratePerformance->SetFurthestPoint(lead->distanceTravelled);
    }
    const int p = lead->pathId;
    const float L = _Paths[p].Length();
    // The exit counts as reached slightly early: with a diameter of 0.5, at 0.15 units before the
    // end of the track.
    if (lead->distanceTravelled <= L - 0.3f * _BallPool->ballDiameter) return;
    // The event copies what it needs from the ball, so it must be filled before the ball goes back
    // to the pool below.
    events.Push({.type = BoardEventType::ChainReachedExit,
                 .kind = lead->type,
                 .pathId = static_cast<int8_t>(p),
                 .color = lead->color,
                 .position = lead->position});
    if (gameMode == GameMode::Butterfly && lead->type == BallType::Butterfly) {
        AnimateButterfly(p);
        std::vector<Ball*>& chain = ballsOnPath[p];
        auto it = std::find(chain.begin(), chain.end(), lead);
        if (it != chain.end()) {
            // The chain and its separate count must change together. The erase also has to come
            // before ButterfliesLeft, which would otherwise still find this ball on the path.
            chain.erase(it);
            ballsOnPathCount[p] -= 1;
        }
        _BallPool->PutBallBackToPool(lead);
        // One that escaped unreleased never counts; once none is left the target is out of
        // reach and the board would otherwise run on, neither won nor lost.
        if (!gameWon && butterflyDone < butterflyTarget && !ButterfliesLeft()) {
            LoseOutOfButterflies();
        }
        return;
    }
    // After a win in this mode, the balls still rolling may reach the exit without causing a loss.
    if (gameMode == GameMode::Butterfly && gameWon) return;
    Lose();
}

int GameManager::IndexOnPath(const Ball* ball) const {
    const std::vector<Ball*>& chain = ballsOnPath[ball->pathId];
    for (int i = 0; i < static_cast<int>(chain.size()); ++i) {
        if (chain[i] == ball) return i;
    }
    // Callers rely on -1 for a ball that is not in its chain: ShouldBallRollBack returns,
    // StartRecoil stops, and SpreadRecoilDown's loop does not start.
    return -1;
}

namespace {

// A segment walk stops at the next ball that heads a segment of its own.
bool HeadsSegment(const Ball* b) {
    return b->isStill || b->isFirstRollingBack || b->isFirstRecoilingBack;
}

}  // namespace

void GameManager::ShouldBallRollBack(Ball* ball) {
    ShouldBallRollBack(ball->pathId, IndexOnPath(ball));
}

void GameManager::ShouldBallRollBack(int p, int index) {
    std::vector<Ball*>& chain = ballsOnPath[p];
    const int n = static_cast<int>(chain.size());
    // Slot 0 has no ball behind it to roll back to.
    if (index <= 0 || index >= n) return;
    Ball* F = chain[index];
    if (F->isRecoiling) return;
    const Ball* G = chain[index - 1];
    // A roll-back needs equal colours or an active rainbow on either side. A Question ball on
    // either side, or a shot still turning in behind, rules it out.
    const bool differ = (F->color != G->color && !F->IsActiveRainbow() && !G->IsActiveRainbow()) ||
                        F->type == BallType::Question || G->type == BallType::Question || G->isShot;
    if (differ) {
        // The ball behind no longer attracts this segment, so its head stops and the followers
        // drop their flag up to the next head. With heads at 3 and 7, index 3 clears 4, 5 and 6.
        if (F->isFirstRollingBack) {
            F->isFirstRollingBack = false;
            F->isStill = true;
            F->isRollingBack = false;
            for (int i = index + 1; i < n && !HeadsSegment(chain[i]); ++i) {
                chain[i]->isRollingBack = false;
            }
        }
        return;
    }
    // Only a waiting or returning head starts a roll-back; one already rolling is left alone.
    if (F->isStill || F->isFirstRecoilingBack) {
        F->isStill = false;
        F->isFirstRecoilingBack = false;
        F->isFirstRollingBack = true;
        F->isRollingBack = true;
        F->isRecoiling = false;
        for (int i = index + 1; i < n && !HeadsSegment(chain[i]); ++i) {
            chain[i]->isRollingBack = true;
            chain[i]->isRecoiling = false;
        }
    }
}

void GameManager::StartRecoil(Ball* ball) {
    std::vector<Ball*>& chain = ballsOnPath[ball->pathId];
    const int n = static_cast<int>(chain.size());
    const int index = IndexOnPath(ball);
    if (index < 0) return;
    // The whole segment around the ball recoils with one head. With heads at 3 and 8 and the ball
    // at 5, slots 6, 7, 5 and 4 get false and slot 3 gets true.
    for (int i = index + 1; i < n && !HeadsSegment(chain[i]); ++i)
        chain[i]->Recoil(false);
    for (int i = index; i >= 0; --i) {
        Ball* b = chain[i];
        if (b->isStill || i == 0 || b->isFirstRollingBack) {
            b->Recoil(true);
            break;
        }
        b->Recoil(false);
    }
}

void GameManager::SpreadRecoilDown(Ball* ball, float timeLeft) {
    std::vector<Ball*>& chain = ballsOnPath[ball->pathId];
    const int index = IndexOnPath(ball);
    for (int i = index - 1; i >= 0; --i) {
        Ball* b = chain[i];
        // The remaining time goes only to the head of the segment behind; the balls between just
        // follow.
        if (i == 0 || b->isStill || b->isFirstRollingBack || b->isFirstRecoilingBack) {
            b->SpreadedRecoil(timeLeft);
            break;
        }
        b->Recoil(false);
    }
}

void GameManager::CheckBallAboveDestroy(int p, int index) {
    std::vector<Ball*>& chain = ballsOnPath[p];
    const int n = static_cast<int>(chain.size());
    if (n == 0 || index < 0 || index >= n) return;
    Ball* F = chain[index];
    if (index == 0) {
        // Once all balls have been brought in, no new ball will come up behind this one. Until
        // then it is only frozen for the frame.
        if (_GameData.ballInitiated == _ballTargets) {
            F->isStill = false;
            // A shot still turning in has to take its slot and be counted, not just stop.
            if (F->isShot) SettleInsertingShot(F);
            F->isRollingBack = false;
            F->isFirstRollingBack = false;
            if (F->isRecoiling) F->Recoil(true);
        } else {
            F->activeBallFreezeThisFrame = true;
        }
    }
    if (F->isRecoiling) {
        F->isRecoiling = false;
        F->isStill = true;
        for (int i = index + 1; i < n && !HeadsSegment(chain[i]); ++i) {
            chain[i]->isRecoiling = false;
        }
    } else if (F->isRollingBack) {
        // The ball that led the roll-back may be gone, so this one takes over as head and later
        // segment walks stop here.
        F->isFirstRollingBack = true;
    } else {
        F->isStill = true;
    }
    // The flags set above are provisional: a still head whose colour matches the new ball behind
    // it starts rolling back at once.
    ShouldBallRollBack(p, index);
}

}  // namespace pellix
