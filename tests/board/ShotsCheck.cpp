/*
 * Cross-checks the bookkeeping that a board keeps in several places at once and returns each
 * disagreement as a line of text. One pass over the pool, the shooter, the flying list and the
 * chains tallies where each ball sits; the passes after it compare those tallies with the balls'
 * flags, the chain lengths and order, and the colour counts. The tallies are indexed by ball id,
 * so a ball's id must equal its index in the pool. The board is only read, and StepChecked relies
 * on this to run the checks between frames.
 */
#include "board/ShotsCheck.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "board/GameManager.h"
#include "board/Shooter.h"
#include "board/harness/BoardHarness.h"
#include "engine/core/Time.h"

namespace pellix::testing_board {

std::string CheckShotInvariants(const GameManager& g) {
    std::ostringstream out;
    // A board without a pool, or not built yet, gives the same empty text as a consistent one, so
    // a caller that needs a built board has to test that itself.
    if (!g.boardBuilt || g._BallPool == nullptr) return {};
    auto fail = [&](const std::string& what) {
        out << "frame " << engine::Time::frameCount() << ": " << what << "\n";
    };
    const auto& balls = g._BallPool->poolBalls;
    const size_t n = balls.size();
    // Places of every ball, counted in one pass over each holder.
    std::vector<int> places(n, 0), onChain(n, 0), flying(n, 0), listed(n, 0);
    // Maps a null ball or an id outside the pool to -1, so such an entry is skipped instead of
    // indexing past the tallies.
    auto id = [&](const Ball* b) -> int {
        return b != nullptr && b->id >= 0 && static_cast<size_t>(b->id) < n ? b->id : -1;
    };
    for (const auto& owned : balls)
        if (owned->inPool) places[owned->id] += 1;
    if (const Shooter* s = g._Shooter) {
        if (id(s->primaryBall) >= 0) places[s->primaryBall->id] += 1;
        if (id(s->secondaryBall) >= 0) places[s->secondaryBall->id] += 1;
    }
    for (const Ball* b : g.ballsBeingShot) {
        if (id(b) < 0) continue;
        places[b->id] += 1;
        flying[b->id] += 1;
    }
    for (const auto& chain : g.ballsOnPath) {
        for (const Ball* b : chain) {
            if (id(b) < 0) continue;
            places[b->id] += 1;
            onChain[b->id] += 1;
        }
    }
    for (const Ball* b : g.insertingShots)
        if (id(b) >= 0) listed[b->id] += 1;
    for (size_t i = 0; i < n; ++i) {
        const Ball* b = balls[i].get();
        const std::string name = "ball " + std::to_string(i);
        // Zero places means the ball was dropped by all holders; two can mean it was parked while
        // a chain still held it.
        if (places[i] != 1) fail(name + " is in " + std::to_string(places[i]) + " places");
        if ((onChain[i] == 1) != b->onPath) fail(name + " onPath flag disagrees");
        if (flying[i] == 1 && !b->isShot) fail(name + " flies without isShot");
        if (onChain[i] == 1 && b->isShot && listed[i] != 1) fail(name + " inserting, not listed");
        if (listed[i] != 0 && !(onChain[i] == 1 && b->isShot)) {
            fail(name + " listed as inserting but is not");
        }
    }
    for (size_t p = 0; p < g.ballsOnPath.size(); ++p) {
        const auto& chain = g.ballsOnPath[p];
        if (g.ballsOnPathCount[p] != static_cast<int>(chain.size())) {
            fail("ballsOnPathCount[" + std::to_string(p) + "] disagrees with the chain");
        }
        const Ball* last = nullptr;
        for (size_t i = 0; i < chain.size(); ++i) {
            const Ball* b = chain[i];
            if (b->pathId != static_cast<int>(p)) fail("ball on the wrong track");
            // Skipped balls leave last alone, so the balls on either side of them are compared
            // with each other directly.
            if (b->isShot || b->isButterflying) continue;
            // Written as a negated greater-than so that equal distances and NaN are both reported.
            if (last != nullptr && !(b->distanceTravelled > last->distanceTravelled)) {
                fail("track " + std::to_string(p) + " index " + std::to_string(i) + " at " +
                     std::to_string(b->distanceTravelled) + " is not ahead of " +
                     std::to_string(last->distanceTravelled));
            }
            last = b;
        }
    }
    if (g.ballsBeingShotCount != static_cast<int>(g.ballsBeingShot.size())) {
        fail("ballsBeingShotCount disagrees with the list");
    }
    if (!g.gameWon) {
        std::vector<int> counted(g.countPerColors.size(), 0);
        for (const auto& chain : g.ballsOnPath) {
            for (const Ball* b : chain) {
                // Only balls that count under a colour are tallied here; a negative colour must be
                // left out before it is used as an index.
                if (b->isShot || b->color < 0 || b->IsActiveRainbow()) continue;
                if (b->type == BallType::Butterfly || b->type == BallType::Tnt ||
                    b->type == BallType::Paint) {
                    continue;
                }
                if (b->color >= static_cast<int>(counted.size())) {
                    fail("colour index out of range");
                    continue;
                }
                counted[b->color] += 1;
            }
        }
        for (size_t c = 0; c < counted.size(); ++c) {
            if (counted[c] != g.countPerColors[c]) {
                fail("colour " + std::to_string(c) + " counted " +
                     std::to_string(g.countPerColors[c]) + " but " + std::to_string(counted[c]) +
                     " on the tracks");
            }
            const bool listedColour = std::find(g.colorsOnPaths.begin(), g.colorsOnPaths.end(),
                                                static_cast<int>(c)) != g.colorsOnPaths.end();
            if (listedColour != (counted[c] > 0)) {
                fail("colorsOnPaths disagrees for colour " + std::to_string(c));
            }
        }
    }
    return out.str();
}

std::string CheckShotInvariants(const BoardHarness& h) {
    return CheckShotInvariants(h.gm());
}

std::string StepChecked(BoardHarness& h, int frames) {
    for (int i = 0; i < frames; ++i) {
        h.Step();
        std::string problem = CheckShotInvariants(h);
        // Stops at the first bad frame, so the text describes where the trouble began and not what
        // followed from it.
        if (!problem.empty()) return problem;
    }
    return {};
}

}  // namespace pellix::testing_board
