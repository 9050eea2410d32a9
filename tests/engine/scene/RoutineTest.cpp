/*
 * Checks how coroutine routines are started, resumed, nested and ended by the engine. A routine
 * runs at once up to its first wait and is then stepped once per frame, after which the tests read
 * the log, the recorded frame numbers or the count of live Guards. Each routine belongs to the
 * behaviour or object that started it and ends with it, when stopped, or when its body finishes.
 * Guards sit in coroutine frames, so their count shows whether an abandoned routine was really
 * destroyed and not just left suspended. Tests that read the count set it to zero first, because
 * it is shared by the whole binary.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "SceneFixture.h"

using namespace pellix::engine;
using namespace scenetest;

namespace {

// Counts how many of its kind are alive, to see coroutine frames being destroyed.
struct Guard {
    static inline int alive = 0;
    Guard() { ++alive; }
    // Copies have to count as well, because each one runs the destructor; otherwise a Guard
    // captured by a lambda would drive the count below zero.
    Guard(const Guard&) { ++alive; }
    ~Guard() { --alive; }
};

class Host : public Behaviour {
public:
    // Frame numbers at which WaitThenMark continued after its wait.
    std::vector<uint64_t> resumed;
    bool flag = false;

    Routine WaitThenMark(float seconds) {
        co_await WaitSeconds(seconds);
        resumed.push_back(Time::frameCount());
    }
    // The tag is taken by value so that the coroutine frame owns it. A reference to the caller's
    // temporary would dangle after the first suspension.
    Routine Forever(std::string tag) {
        // The loop has no exit, so this is released only when the suspended coroutine itself is
        // destroyed.
        Guard g;
        for (;;) {
            co_await NextFrame();
            Note(tag);
        }
    }
    Routine Child(int frames) {
        Note("child.begin");
        for (int i = 0; i < frames; ++i)
            co_await NextFrame();
        Note("child.end");
    }
    // Awaiting another routine runs it as part of this one, and this one continues in the same
    // step in which the child finishes.
    Routine Parent() {
        Note("parent.begin");
        co_await Child(2);
        Note("parent.after " + std::to_string(Time::frameCount()));
        co_await Child(0);  // a child with no wait continues at once
        Note("parent.end " + std::to_string(Time::frameCount()));
    }
    Routine Thrower() {
        co_await NextFrame();
        throw std::runtime_error("boom");
    }
    // Thrower fails after a suspension, so the exception has to travel through the engine's resume
    // and come out of this co_await.
    Routine Catcher() {
        try {
            co_await Thrower();
        } catch (const std::exception& e) {
            Note(std::string("caught ") + e.what());
        }
    }
};

using Routines = EngineTest;

Host* MakeHost() {
    return GameObject::Create("host")->AddComponent<Host>();
}

}  // namespace

TEST_F(Routines, WaitSecondsCountsFramesWithFixedDt) {
    struct Case {
        float dt, seconds;
        uint64_t frames;
    } cases[] = {
        {0.1f, 0.5f, 5},       {0.1f, 0.3f, 3},  // 0.1f * 3 sums just below 0.3f
        {1 / 60.0f, 0.5f, 30}, {0.25f, 1.0f, 4}, {0.1f, 0.0f, 1},
        {0.1f, 0.05f, 1},      {0.1f, 0.15f, 2}, {0.02f, 2.0f, 100},
    };
    for (const auto& c : cases) {
        // Restarts the frame count at zero and drops the previous case's host, so each case
        // measures from frame 1.
        Engine::Reset();
        Host* h = MakeHost();
        Engine::Frame(c.dt);  // frame 1; the wait starts during it
        h->StartRoutine(h->WaitThenMark(c.seconds));
        // The bound of 200 turns a wait that never ends into a failed check instead of a hang; the
        // longest case needs 100 frames.
        for (int i = 0; i < 200 && h->resumed.empty(); ++i)
            Engine::Frame(c.dt);
        ASSERT_EQ(h->resumed.size(), 1u);
        // The wait begins in frame 1, so that frame is subtracted. With dt 0.1 and 0.5 s the mark
        // is made in frame 6, giving 5; 0.15 s needs two frames, and even a zero wait takes one.
        EXPECT_EQ(h->resumed[0] - 1, c.frames) << c.dt << " " << c.seconds;
    }
}

TEST_F(Routines, RunAtOnceToFirstWaitThenOncePerFrameInStartOrder) {
    Host* h = MakeHost();
    h->StartRoutine(h->Forever("r1"));
    h->StartRoutine(h->Forever("r2"));
    // Forever waits before it first logs, so starting it leaves no trace.
    EXPECT_TRUE(TakeLog().empty());
    Frames(2);
    EXPECT_EQ(TakeLog(), (Strings{"r1", "r2", "r1", "r2"}));
    EXPECT_EQ(Engine::routineCount(), 2u);
}

TEST_F(Routines, WaitUntilAndWaitWhile) {
    Host* h = MakeHost();
    h->StartRoutine([h]() -> Routine {
        co_await WaitUntil([h] { return h->flag; });
        Note("until " + std::to_string(Time::frameCount()));
        co_await WaitWhile([h] { return h->flag; });
        Note("while " + std::to_string(Time::frameCount()));
    });
    Frames(3);
    EXPECT_TRUE(TakeLog().empty());
    h->flag = true;
    // The first wait ends in frame 4 and the second begins there with the flag still true.
    // Clearing the flag afterwards lets it end in frame 5.
    Frames(1);  // frame 4
    h->flag = false;
    Frames(1);
    EXPECT_EQ(TakeLog(), (Strings{"until 4", "while 5"}));
    EXPECT_EQ(Engine::routineCount(), 0u);
}

TEST_F(Routines, WaitUntilAlreadyTrueStillWaitsAFrame) {
    Host* h = MakeHost();
    h->StartRoutine([]() -> Routine {
        // The condition is first tested in the next frame's step, not at the co_await, so this
        // wait costs at least one frame.
        co_await WaitUntil([] { return true; });
        Note("go " + std::to_string(Time::frameCount()));
    });
    EXPECT_TRUE(TakeLog().empty());
    Frames(1);
    EXPECT_EQ(TakeLog(), (Strings{"go 1"}));
}

TEST_F(Routines, NestedRoutinesRunToTheirEnd) {
    Host* h = MakeHost();
    h->StartRoutine(h->Parent());
    EXPECT_EQ(TakeLog(), (Strings{"parent.begin", "child.begin"}));
    Frames(1);
    EXPECT_TRUE(TakeLog().empty());
    Frames(1);
    // Child(2) waits through frames 1 and 2. Its end, the parent's continuation and the whole of
    // Child(0) then fall into the single step of frame 2.
    EXPECT_EQ(TakeLog(),
              (Strings{"child.end", "parent.after 2", "child.begin", "child.end", "parent.end 2"}));
    EXPECT_EQ(Engine::routineCount(), 0u);
}

TEST_F(Routines, ExceptionsReachTheAwaitingRoutine) {
    Host* h = MakeHost();
    h->StartRoutine(h->Catcher());
    Frames(1);
    EXPECT_EQ(TakeLog(), (Strings{"caught boom"}));
    // Uncaught at the top: the routine just ends.
    h->StartRoutine(h->Thrower());
    Frames(2);
    EXPECT_EQ(Engine::routineCount(), 0u);
}

TEST_F(Routines, EndWithTheirOwner) {
    Guard::alive = 0;
    Host* a = MakeHost();
    Host* b = MakeHost();
    a->StartRoutine(a->Forever("a"));
    b->StartRoutine(b->Forever("b"));
    Routine nested = b->Parent();
    // Parent holds no Guard, so the count below covers just the two Forever loops.
    b->StartRoutine(std::move(nested));
    EXPECT_EQ(Guard::alive, 2);
    Frames(1);
    TakeLog();
    Destroy(b->gameObject());
    Frames(1);  // b still runs this frame; it ends with the frame
    EXPECT_EQ(Guard::alive, 1);
    TakeLog();
    Frames(2);
    EXPECT_EQ(TakeLog(), (Strings{"a", "a"}));
    // Deactivating the owner ends its routines too.
    a->gameObject()->SetActive(false);
    // Deactivation destroys the routine at once, with no frame in between, unlike Destroy above.
    EXPECT_EQ(Guard::alive, 0);
    EXPECT_EQ(Engine::routineCount(), 0u);
    // And a routine cannot start on an inactive object.
    RoutineId id = a->StartRoutine(a->Forever("never"));
    // The refused start gives an id that tests false, and no Guard is left from the rejected
    // coroutine.
    EXPECT_FALSE(id);
    EXPECT_EQ(Guard::alive, 0);
}

TEST_F(Routines, StopRoutineAndStopAll) {
    Guard::alive = 0;
    Host* h = MakeHost();
    RoutineId r1 = h->StartRoutine(h->Forever("1"));
    h->StartRoutine(h->Forever("2"));
    // Started on the object and not on the behaviour, so it has a different owner although the
    // coroutine comes from h. Stop calls reach only routines of the owner they are made on.
    RoutineId onObject = h->gameObject()->StartRoutine(h->Forever("3"));
    EXPECT_TRUE(r1);
    Frames(1);
    EXPECT_EQ(TakeLog(), (Strings{"1", "2", "3"}));
    h->StopRoutine(r1);
    // Stopping outside a step destroys the coroutine immediately, so no frame is needed before the
    // count drops.
    EXPECT_EQ(Guard::alive, 2);
    h->StopRoutine(onObject);  // not the behaviour's: ignored
    Frames(1);
    EXPECT_EQ(TakeLog(), (Strings{"2", "3"}));
    h->StopAllRoutines();  // the behaviour's only
    Frames(1);
    EXPECT_EQ(TakeLog(), (Strings{"3"}));
    h->gameObject()->StopAllRoutines();
    EXPECT_EQ(Guard::alive, 0);
    h->StopRoutine(r1);  // an ended id is harmless
}

TEST_F(Routines, ARoutineMayStopItselfAndOthers) {
    Guard::alive = 0;
    Host* h = MakeHost();
    h->StartRoutine(h->Forever("other"));
    h->StartRoutine([h]() -> Routine {
        Guard g;
        co_await NextFrame();
        Note("stopping");
        // This also stops the routine that is making the call. Its coroutine cannot be destroyed
        // while it is executing, so it runs on to the next co_await and is never resumed from
        // there.
        h->StopAllRoutines();
        Note("still running until the next wait");
        co_await NextFrame();
        Note("never");
    });
    Frames(3);
    // "other" appears once because it was started first and had its turn in frame 1 before the
    // stop.
    EXPECT_EQ(TakeLog(), (Strings{"other", "stopping", "still running until the next wait"}));
    EXPECT_EQ(Guard::alive, 0);
    EXPECT_EQ(Engine::routineCount(), 0u);
}

TEST_F(Routines, CapturingMakerStaysAliveAcrossWaits) {
    Host* h = MakeHost();
    std::string text = "a long captured text that lives on the heap";
    Guard g;
    // Captures live in the lambda object, not in the coroutine frame, so the engine must keep the
    // lambda alive until the routine ends. Clearing the local text below proves the captured copy
    // is the one read.
    h->StartRoutine([text, g]() -> Routine {
        co_await NextFrame();
        co_await WaitSeconds(0.2f);
        Note(text);
    });
    text.clear();
    // One frame for NextFrame and two of 0.1 s for the 0.2 s wait bring the note in frame 3, with
    // one to spare.
    Frames(4);
    EXPECT_EQ(TakeLog(), (Strings{"a long captured text that lives on the heap"}));
}

TEST_F(Routines, StartedDuringTheStepWaitForTheNextFrame) {
    Host* h = MakeHost();
    h->StartRoutine([h]() -> Routine {
        co_await NextFrame();
        Note("outer");
        h->StartRoutine([]() -> Routine {
            Note("inner.start");
            co_await NextFrame();
            Note("inner " + std::to_string(Time::frameCount()));
        });
    });
    Frames(2);
    // The inner routine reaches its first wait inside the step of frame 1, but that step does not
    // resume it again, hence frame 2.
    EXPECT_EQ(TakeLog(), (Strings{"outer", "inner.start", "inner 2"}));
}
