#pragma once
// What happened on the board during one frame step, for everything that presents or reports it
// (the view's particles and kicks, floating texts, sounds, analytics). The step only appends; the
// readers look after the step, the way a physics world hands out its contact events. The buffer
// is fixed in size and taken at construction, so the frame never allocates for it.
#include <algorithm>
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
    // A shot that just joined a chain made a match (before its `Match` event; `value`: such
    // matches so far this level).
    ShotMatched,
    // A bonus shot (`kind`: Arrow, Bomb, Electric) struck the chain at `position`.
    ShotHit,
    // A blast went off at `position` (`kind`: Tnt from a chain ball, Bomb a frame after a shot).
    Blast,
    // A chain match counted as step `value` of a chain of shots (2 and up) or of a combo.
    ChainStep,
    ComboStep,
    // Points gained during play (`value`: the points, at `position`): a match with its chain or
    // combo bonus, or a butterfly home. The victory's remaining-track points have labels of
    // their own and are not among them.
    PointsGained,
    // A star threshold passed during play (`value`: the star, 0-2; `position`: where the points
    // that won it were shown). The victory's points fill their markers without one.
    StarWon,
    // A praise for the player (`value`: a BoardPraise; `position`: the points it praises).
    Praise,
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

    // The analytics moments (board/BoardAnalytics.cpp writes their rows).
    // The level's scene started (`value`: the player's level).
    LevelTracked,
    // A shot left the shooter (`value`: shots so far this level).
    ShotLaunched,
    // A junction settled without a match (`value`: such junctions so far).
    NoMatch,
    // The level was won (`value`: shots so far), or lost for good (`value`: balls left).
    LevelWon,
    LevelFailed,
    // The victory sequence scored the level (`value`: score, `extra`: stars).
    LevelScored,
    // An onboarding step that has no moment of its own (`value`: kOnboardingVictory, ...).
    OnboardingStep,
    // A bonus bought from stock was spent (`value`: its bonus index 0-2).
    StockBonusSpent,
};

// The `value` of Praise events.
enum class BoardPraise : uint8_t { WellPlayed, Fantastic, Sweet, Splendid, Victory };

// The `value` of OnboardingStep events.
inline constexpr int kOnboardingVictory = 9;
inline constexpr int kOnboardingSwitch = 2;

struct BoardEvent {
    BoardEventType type = BoardEventType::BallRemoved;
    BallType kind = BallType::Normal;
    bool destroyed = false;
    int8_t pathId = -1;
    int ballId = -1;  // the ball's pool index, where one ball is meant
    int color = -1;
    int value = 0;
    int extra = 0;  // a second number where one moment has two (a level's score and stars)
    engine::Vector3 position;
};

class BoardEvents {
public:
    // More than any frame produces (a bomb and a fireball clearing a full board stay far below).
    static constexpr int kCapacity = 512;

    // Appends to this frame's events; the first event of a new frame sets the previous frame's
    // aside (kept one frame for the readers that had not seen its end) and starts afresh.
    void Push(const BoardEvent& e) {
        Roll();
        if (count_[cur_] < kCapacity) {
            items_[cur_][count_[cur_]++] = e;
            ++pushed_;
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
        return {items_[cur_].data(), static_cast<size_t>(count_[cur_])};
    }

    // Calls `f` with every event pushed since the reader's `cursor` (0 at first), in order, and
    // moves the cursor past them. A reader that runs after the routines sees its frame's events;
    // one pushed between two frames (a test's direct call, a scene load) still reaches it at its
    // next read, as long as that read is within the following frame.
    template <class F>
    void ReadSince(uint64_t& cursor, F&& f) const {
        const uint64_t curStart = pushed_ - static_cast<uint64_t>(count_[cur_]);
        const int prev = cur_ ^ 1;
        const uint64_t prevStart = curStart - static_cast<uint64_t>(count_[prev]);
        for (uint64_t q = std::max(cursor, prevStart); q < curStart; ++q)
            f(items_[prev][static_cast<size_t>(q - prevStart)]);
        for (uint64_t q = std::max(cursor, curStart); q < pushed_; ++q)
            f(items_[cur_][static_cast<size_t>(q - curStart)]);
        cursor = pushed_;
    }

    // Events that did not fit since the board was made (should stay 0).
    int Dropped() const { return dropped_; }

    void Clear() {
        count_ = {0, 0};
        frame_ = engine::Time::frameCount();
    }

private:
    void Roll() {
        const uint64_t now = engine::Time::frameCount();
        if (frame_ != now) {
            frame_ = now;
            cur_ ^= 1;
            count_[cur_] = 0;
        }
    }

    std::array<std::array<BoardEvent, kCapacity>, 2> items_{};
    std::array<int, 2> count_{0, 0};
    int cur_ = 0;
    uint64_t pushed_ = 0;  // events stored since the board was made (the readers' cursors)
    int dropped_ = 0;
    uint64_t frame_ = ~uint64_t{0};
};

}  // namespace pellix
