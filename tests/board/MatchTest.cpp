// The match scan on hand-made chains: the forward scan, the backward collection and the rainbow
// resolution, without a board around them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "balls/Ball.h"
#include "board/GameManager.h"

namespace pellix {
namespace {

// A chain written rear (index 0) to front: "r" red, "b" blue, "g" green, "R" active rainbow,
// "Q" question, "T" TNT, "P" paint, "B" butterfly; a trailing "|" marks the ball as the rear of
// its segment (still).
struct ChainLayout {
    std::vector<std::string> balls;
};

class Chain {
public:
    explicit Chain(const std::vector<std::string>& balls) {
        gm.ballsOnPath.resize(1);
        gm.ballsOnPathCount.assign(1, 0);
        for (const std::string& s : balls) {
            auto b = std::make_unique<Ball>();
            b->chain = &gm;
            b->id = static_cast<int>(owned.size());
            b->distanceTravelled = 10.0f + static_cast<float>(owned.size());
            switch (s[0]) {
                case 'r':
                    b->color = 0;
                    break;
                case 'b':
                    b->color = 1;
                    break;
                case 'g':
                    b->color = 2;
                    break;
                case 'R':
                    b->type = BallType::Rainbow;
                    b->color = 3;
                    break;
                case 'Q':
                    b->type = BallType::Question;
                    b->color = 0;
                    break;
                case 'T':
                    b->type = BallType::Tnt;
                    b->color = -1;
                    break;
                case 'P':
                    b->type = BallType::Paint;
                    b->color = -1;
                    break;
                case 'B':
                    b->type = BallType::Butterfly;
                    b->color = -1;
                    break;
            }
            b->isStill = s.size() > 1 && s[1] == '|';
            gm.ballsOnPath[0].push_back(b.get());
            owned.push_back(std::move(b));
        }
        gm.ballsOnPathCount[0] = static_cast<int>(owned.size());
    }
    // Indices of the group found from `from`, front-most first; empty when no match.
    std::vector<int> Match(int from, bool justInserted) {
        if (!gm.IsMatchHere(from, 0, gm.ballsOnPath[0][from], justInserted)) return {};
        return gm.ballsToDestroy;
    }
    GameManager gm;
    std::vector<std::unique_ptr<Ball>> owned;
};

struct Case {
    const char* name;
    std::vector<std::string> chain;
    int from;
    bool justInserted;
    std::vector<int> group;  // front-most first
};

TEST(IsMatchHere, TableOfChains) {
    const std::vector<Case> cases = {
        // The four rainbow examples, the shot being the rainbow in the middle.
        {"red red RB blue blue: two runs share the rainbow",
         {"r", "r", "R", "b", "b"},
         2,
         true,
         {4, 3, 2, 1, 0}},
        {"red RB blue blue blue: the lone red drops",
         {"r", "R", "b", "b", "b"},
         1,
         true,
         {4, 3, 2, 1}},
        {"red red red RB blue: the lone blue drops",
         {"r", "r", "r", "R", "b"},
         3,
         true,
         {3, 2, 1, 0}},
        {"red RB blue: no run stands", {"r", "R", "b"}, 1, true, {}},
        // Plain runs.
        {"three reds", {"b", "r", "r", "r", "b"}, 2, true, {3, 2, 1}},
        {"two reds are no group", {"b", "r", "r", "b"}, 1, true, {}},
        {"five reds from the rear ball", {"r", "r", "r", "r", "r"}, 0, true, {4, 3, 2, 1, 0}},
        // Blocking kinds split runs.
        {"red red Q red", {"r", "r", "Q", "r"}, 1, true, {}},
        {"red TNT red red", {"r", "T", "r", "r"}, 3, true, {}},
        {"red red butterfly red", {"r", "r", "B", "r"}, 0, true, {}},
        // A group never crosses a segment's rear ball: the scan forward stops before it, the
        // collection backward takes it and stops.
        {"forward scan stops before a still ball", {"r", "r", "r|", "r"}, 0, true, {1, 0}},
        {"collection stops after the rear ball", {"r", "r|", "r", "r"}, 3, true, {3, 2, 1}},
        // A closure (not a shot) needs the ball behind to fit.
        {"closure with a different colour behind", {"b", "r", "r", "r"}, 1, false, {}},
        {"closure with the same colour behind", {"r", "r", "r", "b"}, 1, false, {2, 1, 0}},
        {"closure with a question ball behind", {"Q", "r", "r", "r"}, 1, false, {}},
    };
    for (const Case& c : cases) {
        Chain chain(c.chain);
        std::vector<int> got = chain.Match(c.from, c.justInserted);
        // Groups of fewer than three are reported as no match.
        if (got.size() < 3) got.clear();
        std::vector<int> want = c.group;
        if (want.size() < 3) want.clear();
        EXPECT_EQ(got, want) << c.name;
    }
}

TEST(EndSearchDownAtBall, SegmentRears) {
    Ball b;
    EXPECT_FALSE(GameManager::EndSearchDownAtBall(&b));
    for (bool Ball::*flag :
         {&Ball::isStill, &Ball::isFirstRollingBack, &Ball::isFirstRecoilingBack, &Ball::isShot}) {
        Ball x;
        x.*flag = true;
        EXPECT_TRUE(GameManager::EndSearchDownAtBall(&x));
    }
}

}  // namespace
}  // namespace pellix
