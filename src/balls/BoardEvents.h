#pragma once
// What happened on the board during one frame step, for everything that presents or reports it
// (the view's particles and kicks, floating texts, sounds, analytics). The step only appends; the
// readers look after the step, the way a physics world hands out its contact events. The buffer
// is fixed in size and taken at construction, so the frame never allocates for it.
#include <array>
#include <cstdint>
#include <span>

#include "balls/BallType.h"
#include "engine/core/Time.h"
#include "engine/core/Vector3.h"

namespace pellix {

enum class BoardEventType : uint8_t {
    // A ball left play (back to the pool). `destroyed`: it was destroyed (matched, blasted,
    // burnt), not just parked; `kind` and `color` are what it was at that moment.
    BallRemoved,
    // A match was scored: `value` balls, `position` where the score is shown.
    Match,
    // The shooter fired its primary ball (`kind`, `color`).
    ShotFired,
    // A bonus ball went off in a chain (`kind`, at `position`).
    BonusTriggered,
    // The leading ball of track `pathId` is at the exit (the level is lost unless it is a
    // butterfly); pushed every frame a lost chain stays there.
    ChainReachedExit,
    // A butterfly of track `pathId` started its flight to the exit.
    ButterflyReleased,

    // The moments below carry no board state of their own; they are here so that the sounds
    // (and whatever else presents the board) follow the simulation without being called by it.

    // The level's chains start rolling in (once per level start).
    LevelStarted,
    // The intro before the first shot ended; `value` 1: a first level's quiet end, 2: the usual
    // end with its woosh.
    IntroEnded,
    // A shot that just joined a chain made a match (before its `Match` event).
    ShotMatched,
    // A bonus shot (`kind`: Arrow, Bomb, Electric) struck the chain at `position`.
    ShotHit,
    // A blast went off at `position` (`kind`: Tnt from a chain ball, Bomb a frame after a shot).
    Blast,
    // A chain match counted as step `value` of a chain of shots (2 and up) or of a combo.
    ChainStep,
    ComboStep,
    // The level was lost (a chain at its exit, or no butterfly left to win with).
    LevelLost,
    // The victory sequence: it starts, the board dims, the fireworks go up.
    VictoryStarted,
    VictoryDimmed,
    VictoryFireworks,
    // One burst of the victory fireworks.
    Firework,
    // A butterfly that reached the exit flies to its counter: it leaves the track, reaches the
    // counter (`value`: its track), and is counted.
    ButterflyFlight,
    ButterflyAtCounter,
    ButterflyCounted,
};

struct BoardEvent {
    BoardEventType type = BoardEventType::BallRemoved;
    BallType kind = BallType::Normal;
    bool destroyed = false;
    int8_t pathId = -1;
    int ballId = -1;  // the ball's pool index, where one ball is meant
    int color = -1;
    int value = 0;
    engine::Vector3 position;
};

class BoardEvents {
public:
    // More than any frame produces (a bomb and a fireball clearing a full board stay far below).
    static constexpr int kCapacity = 512;

    // Appends to this frame's events; the first event of a new frame clears the previous ones.
    void Push(const BoardEvent& e) {
        Roll();
        if (count_ < kCapacity) {
            items_[count_++] = e;
        } else {
            ++dropped_;  // counted, never grown: the frame must not allocate
        }
    }

    // A moment that only needs its type (and a step or variant in `value`).
    void Push(BoardEventType type, int value = 0) {
        BoardEvent e;
        e.type = type;
        e.value = value;
        Push(e);
    }

    // The events of the current frame (empty when nothing happened in it yet).
    std::span<const BoardEvent> Current() const {
        if (frame_ != engine::Time::frameCount()) return {};
        return {items_.data(), static_cast<size_t>(count_)};
    }

    // Events that did not fit since the board was made (should stay 0).
    int Dropped() const { return dropped_; }

    void Clear() {
        count_ = 0;
        frame_ = engine::Time::frameCount();
    }

private:
    void Roll() {
        const uint64_t now = engine::Time::frameCount();
        if (frame_ != now) {
            frame_ = now;
            count_ = 0;
        }
    }

    std::array<BoardEvent, kCapacity> items_{};
    int count_ = 0;
    int dropped_ = 0;
    uint64_t frame_ = ~uint64_t{0};
};

}  // namespace pellix
