/*
 * Cross-checks the board's ball lists, counters and flags against each other, so that a test sees
 * a bookkeeping error on the frame it appears. CheckShotInvariants reads the state without
 * changing it and gathers each disagreement as a line of text, an empty result meaning none.
 * StepChecked advances the harness one frame at a time and runs that check after each step.
 */
#include "shots/ShotsCheck.h"

#include <algorithm>
#include <sstream>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "board/GameManager.h"
#include "board/Shooter.h"
#include "board/harness/BoardHarness.h"

namespace pellix::testing_board {

std::string CheckShotInvariants(const BoardHarness& h) {
    const GameManager& g = h.gm();
    std::ostringstream out;
    if (!g.boardBuilt) return {};
    auto fail = [&](const std::string& what) {
        out << "frame " << h.frame() << ": " << what << "\n";
    };
    const Shooter* shooter = g._Shooter;
    for (const auto& owned : g._BallPool->poolBalls) {
        const Ball* b = owned.get();
        // Sums the ball's appearances in the pool, the two shooter slots, the flying list and the
        // chains; the total must be exactly one. A ball returned to the pool but left in a chain
        // gives 2, and one dropped from every list gives 0.
        int places = b->inPool ? 1 : 0;
        if (shooter != nullptr) {
            places += shooter->primaryBall == b ? 1 : 0;
            places += shooter->secondaryBall == b ? 1 : 0;
        }
        const int flying =
            static_cast<int>(std::count(g.ballsBeingShot.begin(), g.ballsBeingShot.end(), b));
        places += flying;
        int onChains = 0;
        for (const auto& chain : g.ballsOnPath)
            onChains += static_cast<int>(std::count(chain.begin(), chain.end(), b));
        places += onChains;
        if (places != 1) {
            fail("ball " + std::to_string(b->id) + " is in " + std::to_string(places) + " places");
        }
        if ((onChains == 1) != b->onPath) fail("ball " + std::to_string(b->id) + " onPath flag");
        if (flying == 1 && !b->isShot) fail("ball " + std::to_string(b->id) + " flies unshot");
        const bool listed = std::count(g.insertingShots.begin(), g.insertingShots.end(), b) > 0;
        if (onChains == 1 && b->isShot && !listed) {
            fail("inserting ball " + std::to_string(b->id) + " not listed");
        }
        // With the check above, this makes a ball listed exactly while it is both on a chain and
        // still marked as shot.
        if (listed && !(onChains == 1 && b->isShot)) {
            fail("ball " + std::to_string(b->id) + " listed as inserting but is not");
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
            // A shot ball still being inserted is left out of the ordering, and last stays on the
            // previous settled ball: for 5, shot, 6 the 6 is compared with 5. Equal distances fail
            // too.
            if (b->isShot) continue;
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
        // Recounts the settled balls by colour from the chains; the kinds skipped below must be
        // missing from the board's own counts as well.
        std::vector<int> counted(g.countPerColors.size(), 0);
        for (const auto& chain : g.ballsOnPath) {
            for (const Ball* b : chain) {
                if (b->isShot || b->color < 0 || b->IsActiveRainbow()) continue;
                if (b->type == BallType::Butterfly || b->type == BallType::Tnt ||
                    b->type == BallType::Paint) {
                    continue;
                }
                // Has to come before the increment, which would otherwise write past the end of
                // counted.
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
            // A colour must be listed exactly when its recount is above zero, so one whose last
            // ball left the tracks has to be gone from the list.
            const bool listed = std::find(g.colorsOnPaths.begin(), g.colorsOnPaths.end(),
                                          static_cast<int>(c)) != g.colorsOnPaths.end();
            if (listed != (counted[c] > 0))
                fail("colorsOnPaths disagrees for colour " + std::to_string(c));
        }
    }
    return out.str();
}

std::string StepChecked(BoardHarness& h, int frames) {
    for (int i = 0; i < frames; ++i) {
        h.Step();
        std::string problem = CheckShotInvariants(h);
        if (!problem.empty()) return problem;
    }
    return {};
}

}  // namespace pellix::testing_board
