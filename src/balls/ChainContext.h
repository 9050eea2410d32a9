#pragma once
// What a ball needs of the board it rolls on: the tracks, the chains and their speeds, the pool,
// the frame's event buffer, and the board's answers to what a moving ball runs into (a match
// test, a knock-back, a booster). The level controller is the one implementation; balls never
// see the rest of it.
#include <vector>

#include "balls/BallType.h"
#include "balls/BoardEvents.h"
#include "balls/RollBatch.h"
#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/path/VertexPath.h"

namespace pellix::engine {
class Transform;
}

namespace pellix {

class Ball;
class BallPool;
class BonusManager;

// The tracks of the level: set by the board builder, then only read.
struct TrackState {
    std::vector<engine::VertexPath> _Paths;
    int _PathCount = 0;  // number of tracks; equals _Paths.size() once built
    // Per track, path distances of its crossings: where it passes under (tunnels) and over
    // (bridges) another stretch.
    std::vector<std::vector<float>> _Tunnels;
    std::vector<std::vector<float>> _Bridges;
    std::vector<int> crossesCounts;
    // Per track, the container its chain balls are drawn under.
    std::vector<engine::Transform*> ballsOnPathContainer;
    engine::Transform* ballsContainer = nullptr;
    // Every track container has the identity world transform (checked at level start).
    bool tracksAtOrigin = false;
    // Someone looks at the board: the balls' roll becomes their visuals' rotations each frame.
    // A board played unseen (the headless player, benchmarks) keeps the roll as numbers only.
    bool spinDrawn = true;
    // Drawing offsets: a shot in the air, a ball on the ground, a ball on a bridge.
    engine::Vector3 shotPaddingPos{0.0f, 2.0f, 0.0f};
    engine::Vector3 initPaddingPos{0.0f, 0.0f, 0.0f};
    engine::Vector3 bridgePaddingPos{0.0f, 2.0f, 0.0f};
    const engine::Vector3& _shotPaddingPos() const { return shotPaddingPos; }
    const engine::Vector3& _initPaddingPos() const { return initPaddingPos; }
    const engine::Vector3& _bridgePaddingPos() const { return bridgePaddingPos; }
};

// The chains and how fast they move: written by the motion, shot and bonus systems, read by every
// ball each frame.
struct ChainState {
    // Per track; index 0 is the ball that entered last (nearest the entrance), the last index
    // the leading ball nearest the exit.
    std::vector<std::vector<Ball*>> ballsOnPath;
    std::vector<int> ballsOnPathCount;  // always the length of the matching list
    std::vector<float> speed;           // per track: current chain speed
    std::vector<bool> pathReversing;    // per track: a reverse bonus is pulling it back
    bool pathsSlowed = false;           // a slow bonus runs (every track at 0.3 of its speed)
    bool pathsFrozen = false;           // a freeze bonus runs (the pushers wait)
    float rollBackSpeed = 3.0f;         // a segment rolling back to the one behind
    float recoilSpeed = -2.5f;          // the start of a knock-back (negative: backwards)
    float reverseSpeed = 0.6f;          // a reversed track's pull
    int _ballTargets = 0;               // balls to spawn over the level (sizes the pool)
};

class ChainContext : public TrackState, public ChainState {
public:
    virtual ~ChainContext() = default;

    BallPool* _BallPool = nullptr;
    BonusManager* _BonusManager = nullptr;  // the markers on chain balls; may be absent in tests
    // Display colour of each ball colour index (also the number of configured colours).
    std::vector<engine::Color> ballColors;
    std::vector<engine::Color> ballInnerShadowColors;
    // What happened in this frame's step, read by the view, the texts, the sounds and the
    // analytics after the step.
    BoardEvents events;
    // The drawn balls' rolls of the step under way, done a group at a time.
    RollBatch rolls;

    // Board point (y = 0) of track p at distance d, held to the track's two ends.
    virtual engine::Vector3 PathPoint(int p, float d) const = 0;
    // A ball came to rest against another: test for a match from it.
    virtual void CheckMatchFrom(Ball* ball, bool fromShot) = 0;
    // A TNT or paint booster touched a ball (or went off on its own when `touching` is null).
    virtual void ProcessBooster(Ball* booster, Ball* touching) = 0;
    virtual void StartRecoil(Ball* ball) = 0;
    virtual void SpreadRecoilDown(Ball* ball, float timeLeft) = 0;
    virtual void ShouldBallRollBack(Ball* ball) = 0;
    // Shot insertion: the shot took its slot, or its pivot ball is gone.
    virtual void AddColorCount(Ball* ball) = 0;
    virtual void CheckInsertShot(Ball* justInserted) = 0;
    virtual void SettleInsertingShot(Ball* shot) = 0;
    virtual void ForgetInsertingShot(const Ball* shot) = 0;
    // A chained or question ball lost its marker (the level's counters).
    virtual void CountMarkerCleared(BallType kind) = 0;
};

}  // namespace pellix
