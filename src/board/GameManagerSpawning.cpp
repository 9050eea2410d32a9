// Chain spawning and colours: balls entering behind each entrance, their colour runs and kinds,
// and the colour bookkeeping the shooter draws from.
#include "board/GameManager.h"

#include <algorithm>
#include <cmath>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "balls/BonusManager.h"
#include "board/Shooter.h"
#include "engine/core/Random.h"
#include "engine/scene/Transform.h"
#include "settings/StaticData.h"

namespace pellix {

using engine::Random;
using engine::Vector3;

// ---------------------------------------------------------------------------------------------
// Spawning

bool GameManager::ShouldInstiateNewBalls(int p, float& entry, bool& checkRollback) {
    // Both outputs are reset on each call because InstantiateNewBalls passes the same two
    // variables on every pass of its loop.
    entry = 0.0f;
    checkRollback = false;
    // Outside Timer mode the target ends spawning unless this track's last run is shorter than
    // minConsecutive. With 50 balls started, a target of 50 and a run of 1 where 2 are needed, the
    // target becomes 51. If the entrance is still blocked below, later calls see 50 against 51 and
    // do not raise it again.
    if (_GameData.ballInitiated >= _ballTargets && gameMode != GameMode::Timer) {
        if (consecutiveCount[p] >= minConsecutive) return false;
        // The track's last run is too short: one more ball completes it.
        _ballTargets += 1;
        _ballsLeft += 1;
    }
    const std::vector<Ball*>& chain = ballsOnPath[p];
    if (chain.empty()) return true;
    const Ball* first = chain.front();
    const float D = _BallPool->ballDiameter;
    // This test ends the caller's loop. With D = 1 and a moving first ball at 2.7, balls enter at
    // 1.7, 0.7 and -0.3, and the last of these blocks the next one.
    if (first->distanceTravelled <= D * 0.5f) return false;
    if (first->isStill || first->isRecoiling) {
        checkRollback = true;
        // The new ball enters at 0, away from a stopped first ball; when that ball is less than
        // a diameter in there is no room, and entering at 0 would put the new ball on top of
        // it (and, pushed on, ahead of it). It then enters touching it instead.
        if (first->distanceTravelled < D) entry = first->distanceTravelled - D;
    } else {
        entry = first->distanceTravelled - D;
    }
    return true;
}

// Fills each track until its entrance is blocked or the target is met, so a single call can add
// several balls when the chain has moved far.
void GameManager::InstantiateNewBalls() {
    for (int p = 0; p < _PathCount; ++p) {
        float entry = 0.0f;
        bool checkRollback = false;
        while (ShouldInstiateNewBalls(p, entry, checkRollback)) {
            ballsOnPathCount[p] += 1;
            _GameData.ballInitiated += 1;
            // The number is taken after the increment, so it starts at 1. It runs across all
            // tracks, and the limits and butterflyIndexes in PlaceSpawnedKind are compared with
            // it.
            const int n = _GameData.ballInitiated;

            Ball* ball = _BallPool->GetBallFromPool();
            // Index 0 is the ball nearest the entrance, so every ball already in the chain moves
            // up by one index.
            ballsOnPath[p].insert(ballsOnPath[p].begin(), ball);
            ball->onPath = true;
            ball->distanceTravelled = entry;
            ball->pathId = p;
            if (ballsOnPathContainer[p] != nullptr) {
                ball->trans->SetParent(ballsOnPathContainer[p]);
                ball->shadowTrans->SetParent(ballsOnPathContainer[p]);
            }
            PlaceSpawnedKind(ball, p, n);
            // Index 1 is the ball that stood first before this insertion.
            if (checkRollback) ShouldBallRollBack(p, 1);
        }
    }
}

// The first matching case wins and the others wait for a later ball. Boosters leave lastColor and
// consecutiveCount alone, so a colour run goes on across them.
void GameManager::PlaceSpawnedKind(Ball* ball, int p, int n) {
    if (isButterflyTuto && n < 4) {
        ball->SetColor(0);
        AddColorCount(ball);
        lastColor[p] = 0;
        consecutiveCount[p] += 1;
        return;
    }
    if (gameMode == GameMode::Butterfly &&
        std::find(butterflyIndexes.begin(), butterflyIndexes.end(), n) != butterflyIndexes.end()) {
        _BallPool->DressAsButterfly(ball);
        // The next coloured ball starts a new colour.
        consecutiveCount[p] = maxConsecutive;
        return;
    }
    // The test is "at least 9", not "exactly 9", because ball 9 may already have become a
    // butterfly. Clearing the flag keeps it to one booster per request.
    if (n >= 9 && StaticData::usingBooster1) {
        _BallPool->DressAsBooster(ball, BallType::Tnt);
        StaticData::usingBooster1 = false;
        return;
    }
    if (n >= 16 && StaticData::usingBooster2) {
        _BallPool->DressAsBooster(ball, BallType::Paint);
        StaticData::usingBooster2 = false;
        return;
    }
    // ChooseColor updates consecutiveCount itself but only reads lastColor, so the result has to
    // be stored there afterwards. AddColorCount comes after the dressing because it goes by the
    // type and colour the ball has at that moment.
    const int b = ChooseColor(p);
    ball->SetColor(b);
    if (_BonusManager != nullptr) _BonusManager->SetBallType(ball);
    AddColorCount(ball);
    lastColor[p] = b;
}

int GameManager::ChooseColor(int p) {
    const int c = consecutiveCount[p];
    const int L = lastColor[p];
    const int K = colorCount;
    int b = 0;
    // A run below minConsecutive must go on, so the last colour is repeated without a draw. Only a
    // count of 0 picks a fresh colour here.
    if (c < minConsecutive) {
        if (c > 0) {
            b = L;
        } else if (firstLevels) {
            spawnedColorId = 0;
            b = 0;
        } else {
            if (K < 5 && _Shooter != nullptr && _Shooter->primaryBall != nullptr &&
                _Shooter->secondaryBall != nullptr) {
                b = Random::Range(0, 2) == 0 ? _Shooter->primaryBall->color
                                             : _Shooter->secondaryBall->color;
                // A special primary ball has no colour to match.
                if (b < 0 || b >= K) b = Random::Range(0, K);
            } else {
                b = Random::Range(0, K);
            }
            spawnedColorId += 1;
        }
        consecutiveCount[p] += 1;
        return b;
    }

    b = Random::Range(0, K);
    if (!firstLevels && spawnedColorId == 1 && K <= 4 && _Shooter != nullptr &&
        _Shooter->primaryBall != nullptr && _Shooter->secondaryBall != nullptr) {
        // The second run of the level is steered towards a ball the player holds.
        const int P = _Shooter->primaryBall->color;
        const int S = _Shooter->secondaryBall->color;
        if (L == P && S != L) {
            b = S;
        } else if (L == S && L != P) {
            b = P;
        }
        if (b < 0 || b >= K) b = Random::Range(0, K);
        // Set whichever colour came out, so the steering is tried once. If the colour differs from
        // L, the code below raises it further to 3.
        spawnedColorId = 2;
    }
    if (firstLevels) {
        // Here the draw only decides whether the run goes on; a new run takes the next colour in
        // order. With K = 4, a spawnedColorId of 3 gives 4, which wraps to 0.
        if (b != L || c >= maxConsecutive) {
            b = spawnedColorId + 1;
            if (b >= K) b = 0;
            spawnedColorId = b;
            consecutiveCount[p] = 1;
        } else {
            consecutiveCount[p] += 1;
        }
    } else if (b != L) {
        consecutiveCount[p] = 1;
        spawnedColorId += 1;
    } else {
        consecutiveCount[p] += 1;
        // With maxConsecutive = 4 and a count of 4, drawing L again gives 5, so another colour is
        // drawn and the count restarts at 1. The redraw relies on there being at least two
        // colours.
        if (consecutiveCount[p] > maxConsecutive) {
            do {
                b = Random::Range(0, K);
            } while (b == L);
            consecutiveCount[p] = 1;
            spawnedColorId += 1;
        }
    }
    return b;
}

// Keeps colorsOnPaths as the list of colours with a count above zero, each listed once. Other
// types are left out, so the shooter is not offered a colour on their account.
void GameManager::AddColorCount(Ball* ball) {
    if (ball->type != BallType::Normal && ball->type != BallType::Chain &&
        ball->type != BallType::Question) {
        return;
    }
    if (ball->color < 0 || ball->color >= static_cast<int>(countPerColors.size())) return;
    countPerColors[ball->color] += 1;
    if (std::find(colorsOnPaths.begin(), colorsOnPaths.end(), ball->color) == colorsOnPaths.end()) {
        colorsOnPaths.push_back(ball->color);
    }
}

// Goes by the ball's present colour, so a recolouring has to call this before SetColor and
// AddColorCount after it. When the last ball of a colour goes, the colour leaves the list before
// the shooter is told.
void GameManager::RemoveColorCount(Ball* ball) {
    if (gameWon || ball->IsActiveRainbow()) return;
    // Colourless balls (boosters, butterflies) were never counted.
    if (ball->color < 0 || ball->color >= static_cast<int>(countPerColors.size())) return;
    const int before = countPerColors[ball->color];
    countPerColors[ball->color] -= 1;
    if (before == 1) {
        auto it = std::find(colorsOnPaths.begin(), colorsOnPaths.end(), ball->color);
        if (it != colorsOnPaths.end()) {
            colorsOnPaths.erase(it);
            if (_Shooter != nullptr) _Shooter->CheckBallsColors(ball->color);
        }
    }
}

int GameManager::GetShooterColor() {
    const int n = static_cast<int>(colorsOnPaths.size());
    if (n > 0) {
        int i = Random::Range(0, n);
        // Redrawing needs a second entry: with n = 1 the index is always 0 and could match the
        // last one forever.
        if (firstLevels && n > 1) {
            while (i == lastShooterColor)
                i = Random::Range(0, n);
        }
        lastShooterColor = i;
        return colorsOnPaths[i];
    }
    // With no colour left on the tracks, the draw falls back to the level's full colour range.
    int a = Random::Range(0, colorCount);
    if (firstLevels) {
        while (a == lastShooterColor)
            a = Random::Range(0, colorCount);
    }
    lastShooterColor = a;
    return a;
}

}  // namespace pellix
