// The frame's events are the only way the presentation learns what the step did: every ball that
// leaves play and every shot must show up in the frame it happened, and nothing may be lost.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "balls/BallPool.h"
#include "board/Bot.h"
#include "board/GameManager.h"
#include "board/ShotsCheck.h"
#include "board/harness/BoardHarness.h"
#include "engine/scene/GameObject.h"

namespace pellix::testing_board {
namespace {

// Compares the event list with what really changed on the board in each frame of a bot-played
// level, then fills a BoardEvents buffer by hand to see its limits. The first test records the
// pool and the shot count before a step and accounts for the differences from the events
// afterwards. The events have to be read between one step and the next, because Current() holds
// the present frame's entries only.
TEST(BoardEvents, EveryBallLeavingPlayAndEveryShotIsReportedInItsFrame) {
    HarnessOptions o;
    o.seed = 5;
    BoardHarness h(StraightLevel(20.0f, 40), o);
    h.checkInvariantsEachFrame(false);
    auto* bot = engine::GameObject::Create("Bot")->AddComponent<Bot>();
    bot->input = &h.input();
    GameManager& gm = h.gm();
    int matches = 0, destroyed = 0, shots = 0;
    for (int frame = 0; frame < 60 * 120; ++frame) {
        // The position in this list is the ball's index in the pool, which is also what ballId
        // carries.
        std::vector<bool> liveBefore;
        for (const auto& b : h.pool().poolBalls)
            liveBefore.push_back(!b->inPool);
        const int shotsBefore = gm._GameData.ballShot;
        h.Step(1);
        std::set<int> removed;
        int fired = 0;
        for (const BoardEvent& e : gm.events.Current()) {
            if (e.type == BoardEventType::BallRemoved) {
                removed.insert(e.ballId);
                // BallRemoved also arrives with destroyed false, so only true ones count towards
                // the total held against the matches.
                destroyed += e.destroyed ? 1 : 0;
            }
            fired += e.type == BoardEventType::ShotFired ? 1 : 0;
            matches += e.type == BoardEventType::Match ? 1 : 0;
        }
        for (size_t i = 0; i < liveBefore.size(); ++i) {
            if (liveBefore[i] && h.pool().poolBalls[i]->inPool) {
                ASSERT_TRUE(removed.count(static_cast<int>(i)))
                    << "ball " << i << " left play unreported in frame " << frame;
            }
        }
        // An exact comparison, so a shot reported twice fails just as a missing one does.
        ASSERT_EQ(fired, gm._GameData.ballShot - shotsBefore) << "frame " << frame;
        shots += fired;
        if (gm.gameWon || gm.gameLost) break;
    }
    EXPECT_EQ(gm.events.Dropped(), 0);
    EXPECT_GT(shots, 5);
    EXPECT_GT(matches, 2);
    // A lower bound, since balls can be destroyed in other ways too: 4 matches need at least 12.
    EXPECT_GE(destroyed, 3 * matches) << "a match destroys at least three balls";
}

TEST(BoardEvents, AFrameStartsEmptyAndAFullBufferCountsWhatItDrops) {
    engine::Time::Reset();
    BoardEvents events;
    engine::Time::Advance(1.0f / 60.0f);
    events.Push({.type = BoardEventType::ShotFired, .position = {}});
    EXPECT_EQ(events.Current().size(), 1u);
    // Nothing clears the buffer explicitly; moving engine::Time to the next frame is enough to
    // empty it.
    engine::Time::Advance(1.0f / 60.0f);
    EXPECT_TRUE(events.Current().empty()) << "last frame's events are gone";
    // The earliest events win: values 0 to kCapacity - 1 are kept and the last three pushes are
    // refused and counted.
    for (int i = 0; i < BoardEvents::kCapacity + 3; ++i)
        events.Push({.type = BoardEventType::Match, .value = i, .position = {}});
    EXPECT_EQ(static_cast<int>(events.Current().size()), BoardEvents::kCapacity);
    EXPECT_EQ(events.Dropped(), 3);
    EXPECT_EQ(events.Current().back().value, BoardEvents::kCapacity - 1);
}

}  // namespace
}  // namespace pellix::testing_board
