// Matching at a junction, the destruction of one ball, question reveals, the butterfly release
// and the classic win test.
#include <algorithm>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "balls/BonusManager.h"
#include "board/BallKinds.h"
#include "board/GameManager.h"
#include "board/ScoreManager.h"
#include "board/Shooter.h"
#include "engine/core/Numbers.h"
#include "engine/scene/Transform.h"

namespace pellix {

using engine::Vector3;

namespace {

// Balls that never belong to a group and stop every scan.
bool IsBlocking(const Ball* b) {
    // Chain balls are not listed: they match by colour, and DestroyBall then takes off the chain
    // instead of the ball.
    return b->type == BallType::Tnt || b->type == BallType::Paint ||
           b->type == BallType::Question || b->type == BallType::Butterfly;
}

}  // namespace

// Marks a ball that is not joined to the one behind it. IsMatchHere stops its forward scan before
// such a ball, but its backward scan takes the ball first and then stops.
bool GameManager::EndSearchDownAtBall(const Ball* ball) {
    return ball->isStill || ball->isFirstRollingBack || ball->isFirstRecoilingBack || ball->isShot;
}

// Tests the group around B after a shot settled or two pieces of chain met. A ball that is no
// longer on its path is ignored.
void GameManager::CheckMatchFrom(Ball* B, bool justInserted) {
    ballsToDestroy.clear();
    const int p = B->pathId;
    const int i = IndexOnPath(B);
    if (i < 0) return;
    std::vector<Ball*>& chain = ballsOnPath[p];

    if (IsMatchHere(i, p, B, justInserted)) {
        // Only a shot starts a new combo and counts as a match of the player's; a match made by a
        // closing gap leaves the combo running.
        if (justInserted) {
            if (scoreManager != nullptr) scoreManager->ResetCombo();
            totalMatch += 1;
            events.Push({.type = BoardEventType::ShotMatched,
                         .pathId = static_cast<int8_t>(p),
                         .ballId = B->id,
                         .color = B->color,
                         .value = totalMatch,
                         .position = B->position});
        }
        const int a = static_cast<int>(ballsToDestroy.size());
        // The list is front-most first, so its last entry is the rear end of the group. Questions
        // next to either end are revealed now, while these indices still hold; ClearQuestionBall
        // ignores an index off the chain.
        const int rear = ballsToDestroy[a - 1];
        const int front = ballsToDestroy[0];
        ClearQuestionBall(p, rear - 1);
        ClearQuestionBall(p, front + 1);

        // Picks the middle ball for the points display: a = 3 gives r = 2 and entry 1, and a = 5
        // rounds 2.5 to 2, again entry 1. It must be read before the balls are destroyed.
        const int r = static_cast<int>(engine::RoundHalfEven(a / 2.0));
        const Ball* middle = chain[ballsToDestroy[r - 1]];
        const Vector3 at = middle->trans != nullptr ? middle->trans->position() : middle->position;
        if (scoreManager != nullptr) scoreManager->AddPoints(a, justInserted, at);
        events.Push({.type = BoardEventType::Match,
                     .pathId = static_cast<int8_t>(p),
                     .color = B->color,
                     .value = a,
                     .position = at});

        // Front-most first, so the chain indices of the entries still to come stay valid.
        for (int k = 0; k < a; ++k) {
            const int idx = ballsToDestroy[k];
            // The chain may have shrunk by more than this group's own balls, so an index past its
            // end is skipped.
            if (idx >= static_cast<int>(chain.size())) continue;
            const bool destroyed = DestroyBall(chain[idx]);
            // A chained ball only lost its chain: the balls ahead of it are gone.
            if (k > 0 && !destroyed) CheckBallAboveDestroy(p, idx + 1);
        }
        // With the group gone, the ball that stood ahead of it has moved down to index rear: after
        // taking 4 to 6, the old 7 is now at 4.
        CheckBallAboveDestroy(p, rear);
        return;
    }

    const int n = static_cast<int>(chain.size());
    // Nothing matched, so the ball ahead and then B are tested for rolling back, except one that
    // still leads a recoil.
    if (i < n - 1 && !chain[i + 1]->isFirstRecoilingBack) ShouldBallRollBack(p, i + 1);
    if (!B->isFirstRecoilingBack) ShouldBallRollBack(p, i);
    if (scoreManager != nullptr) scoreManager->NoMatch(justInserted);
    totalNoMatch += 1;
    TrackNoMatch();
}

// Fills ballsToDestroy with the chain indices of the group around from, front-most first, and
// returns true for three or more. Index 0 is the rear of the chain.
bool GameManager::IsMatchHere(int from, int p, Ball* X, bool justInserted) {
    std::vector<Ball*>& chain = ballsOnPath[p];
    std::vector<int>& e = ballsToDestroy;
    e.clear();
    const int n = static_cast<int>(chain.size());
    if (from < 0 || from >= n) return false;
    // A reference of -1 accepts any colour; the next plain ball then sets it.
    int ref = X->IsActiveRainbow() ? -1 : X->color;

    // When a gap closes, the ball behind must fit X's colour, or the two sides do not join and
    // there is no match. A shot skips this test, as it may land at the edge of a group.
    if (!justInserted && from > 0) {
        const Ball* G = chain[from - 1];
        if (IsBlocking(G)) return false;
        if (!G->IsActiveRainbow() && ref >= 0 && G->color != ref) return false;
    }

    // Forward: find the front end of the run.
    while (from + 1 < n) {
        const Ball* Y = chain[from + 1];
        if (Y->IsActiveRainbow()) {
            // Past a rainbow the colour is open again, so the run can go from red through a
            // rainbow into blue.
            ref = -1;
        } else if (IsBlocking(Y)) {
            break;
        } else if (ref < 0) {
            ref = Y->color;
        } else if (Y->color != ref) {
            break;
        }
        if (EndSearchDownAtBall(Y)) break;
        from += 1;
    }

    // Backward: collect the group, front-most first.
    int c = -1;
    bool rainbow = false;
    for (int k = from; k >= 0; --k) {
        const Ball* Z = chain[k];
        if (Z->IsActiveRainbow()) {
            rainbow = true;
            // The backward scan also forgets the colour at a rainbow, so two colours can end up in
            // one list. They are judged separately below.
            c = -1;
        } else if (IsBlocking(Z) || (c >= 0 && Z->color != c)) {
            break;
        } else {
            c = Z->color;
        }
        e.push_back(k);
        if (EndSearchDownAtBall(Z)) break;
    }
    if (e.size() < 3) return false;
    if (!rainbow) return true;

    // A rainbow joins two colour runs; each run must stand on its own (three or more, the
    // rainbow counting for both), and a run too short is dropped from the group.
    int b = static_cast<int>(e.size()) - 1;
    // The walk goes from the rear run to the front one. Here b is the list position where the
    // current run begins, len its length and col its colour.
    int len = 0;
    int col = -1;
    for (int k = static_cast<int>(e.size()) - 1; k >= 0; --k) {
        const Ball* z = chain[e[k]];
        if (z->IsActiveRainbow()) {
            len += 1;
            continue;
        }
        if (col < 0 || z->color == col) {
            col = z->color;
            len += 1;
            continue;
        }
        // In red, rainbow, blue, blue, blue the red run has length 2, so the red ball is dropped.
        // The rainbow stays and opens the blue run, which starts at 2 and ends at 4. Erasing from
        // the high end keeps the positions still to be visited valid.
        if (len <= 2) {
            bool keptRainbow = false;
            for (int r = b; r >= k + 1; --r) {
                if (r == k + 1 && chain[e[r]]->IsActiveRainbow()) {
                    keptRainbow = true;
                    break;
                }
                e.erase(e.begin() + r);
            }
            len = keptRainbow ? 2 : 1;
        } else {
            // The finished run is long enough and stays. The new one starts at 2 if a rainbow
            // links them, at 1 otherwise.
            len = chain[e[k + 1]]->IsActiveRainbow() ? 2 : 1;
        }
        col = z->color;
        b = k;
    }
    // The last run has no successor to trigger its check. In red, red, rainbow, blue it has length
    // 2, so blue goes, while the rainbow stays with the reds and three remain.
    if (len <= 2) {
        for (int r = b; r >= 0; --r)
            e.erase(e.begin() + r);
    }
    return e.size() > 2;
}

void GameManager::ClearQuestionBall(int p, int index) {
    std::vector<Ball*>& chain = ballsOnPath[p];
    if (index < 0 || index >= static_cast<int>(chain.size())) return;
    Ball* q = chain[index];
    if (q->type != BallType::Question) return;
    if (_BonusManager != nullptr) {
        _BonusManager->RemoveBonusFromBall(q);
    } else {
        q->type = BallType::Normal;
    }
    // A revealed ball shows a colour that may attract its neighbour, so the roll-back test is
    // repeated for it and for the ball ahead, if either leads a stopped or recoiling piece.
    if (q->isStill || q->isFirstRecoilingBack) ShouldBallRollBack(p, index);
    if (index + 1 < static_cast<int>(chain.size())) {
        const Ball* ahead = chain[index + 1];
        if (ahead->isStill || ahead->isFirstRecoilingBack) ShouldBallRollBack(p, index + 1);
    }
}

void GameManager::CountMarkerCleared(BallType kind) {
    if (int32_t GameData::*counter = KindOf(kind).counter; counter != nullptr)
        _GameData.*counter += 1;
}

// Returns true once the ball is gone, and false when the call merely stripped it, set it off or
// left it alone. After false for a TNT ball, its own blast may already have removed it from the
// chain.
bool GameManager::DestroyBall(Ball* Z) {
    if (Z->isDestroyed) return true;
    switch (Z->type) {
        case BallType::Tnt:
        case BallType::Paint:
            ProcessBooster(Z, nullptr);
            return false;
        case BallType::Butterfly:
            return false;
        case BallType::Chain:
        case BallType::Question:
            if (_BonusManager != nullptr) {
                _BonusManager->RemoveBonusFromBall(Z);
            } else {
                Z->type = BallType::Normal;
            }
            return false;
        default:
            break;
    }

    // Set before any effect runs, so an effect that reaches this ball again returns at the top
    // instead of destroying it twice.
    Z->isDestroyed = true;
    const int p = Z->pathId;
    // Keeps a pointer to the text, not a copy, so the string passed in must outlive this call.
    auto showBonus = [&](const std::string& term) {
        bonusText = &term;
        bonusTextPosition = Z->trans != nullptr ? Z->trans->position() : Z->position;
        bonusTextRequests += 1;
    };
    if (Z->type != BallType::Normal) {
        boostersUnlocked += 1;
        // A bonus bought from stock stays loaded: a bonus ball does not replace it.
        const bool shooterFree =
            _Shooter != nullptr && (_BonusManager == nullptr || !_BonusManager->usingBonus);
        const BallKind& kind = KindOf(Z->type);
        // An effect that returns false shows no text, raises no counter and sends no event.
        if (kind.effect != nullptr && kind.effect(*this, *Z, shooterFree)) {
            if (kind.term != nullptr) {
                showBonus(this->*kind.term);
            } else if (const std::string* text = KindTermText(Z->type); text != nullptr) {
                showBonus(*text);
            }
            if (kind.counter != nullptr) _GameData.*kind.counter += 1;
            events.Push({.type = BoardEventType::BonusTriggered,
                         .kind = Z->type,
                         .pathId = static_cast<int8_t>(p),
                         .position = Z->position});
        }
    } else if (Z->color >= 0 && Z->color < static_cast<int>(_GameData.colorDestroyed.size())) {
        _GameData.colorDestroyed[Z->color] += 1;
    }

    // A shot still turning into its slot was never counted.
    if (!Z->isShot) RemoveColorCount(Z);
    _ballsLeft -= 1;
    // Read before the ball returns to the pool, because Win needs it afterwards.
    const float lastDistance = Z->distanceTravelled;
    if (Z->onPath && p < static_cast<int>(ballsOnPath.size())) {
        // Shots, pending junctions and the chain let go of the ball before it is pooled, or they
        // would hold a ball that can be reused. The chain is searched by pointer, since an effect
        // may have shifted the indices.
        SettleShotsAround(Z);
        ForgetInsertingShot(Z);
        pendingJunctions.erase(std::remove(pendingJunctions.begin(), pendingJunctions.end(), Z),
                               pendingJunctions.end());
        std::vector<Ball*>& chain = ballsOnPath[p];
        auto it = std::find(chain.begin(), chain.end(), Z);
        if (it != chain.end()) {
            chain.erase(it);
            ballsOnPathCount[p] -= 1;
        }
    }
    _BallPool->PutBallBackToPool(Z);

    // Butterfly mode is won by releasing butterflies, so empty tracks do not count as a win there.
    if (gameMode == GameMode::Butterfly) {
        ReleaseButterfly(p);
    } else if (!gameWon && HasWon()) {
        Win(lastDistance, p);
    }
    return true;
}

// Walks back from the front and releases butterflies until another kind of ball blocks the way.
// Those already flying are passed over, so none is counted twice.
void GameManager::ReleaseButterfly(int p) {
    if (p < 0 || p >= static_cast<int>(ballsOnPath.size())) return;
    std::vector<Ball*>& chain = ballsOnPath[p];
    for (int k = static_cast<int>(chain.size()) - 1; k >= 0; --k) {
        Ball* b = chain[k];
        if (b->type != BallType::Butterfly) break;
        if (b->isButterflying) continue;
        b->isButterflying = true;
        butterflyDone += 1;
        events.Push({.type = BoardEventType::ButterflyReleased,
                     .kind = b->type,
                     .pathId = static_cast<int8_t>(p),
                     .position = b->position});
        const float normal = SpeedValue(Speed::Normal);
        // Equality makes the win fire once, even if more butterflies are released later. The
        // deciding one leaves at four times normal speed.
        if (butterflyDone == butterflyTarget) {
            b->butterflySpeed = 4.0f * normal;
            WinButterfly();
        } else {
            b->butterflySpeed = normal;
        }
    }
}

bool GameManager::HasWon() const {
    // Until every ball has been sent out, empty tracks may just be waiting for the next ones.
    if (_GameData.ballInitiated < _ballTargets) return false;
    for (const auto& chain : ballsOnPath) {
        if (!chain.empty()) return false;
    }
    return true;
}

// Win: GameManagerOutcome.cpp; WinButterfly: GameManagerModes.cpp.

}  // namespace pellix
