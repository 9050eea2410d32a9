// The counting operator new below pairs with free(); gcc cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "SceneFixture.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"

using namespace pellix::engine;
using namespace scenetest;

namespace {

// Off except around the measured frames, so allocations by gtest and by scene setup stay out of
// the count.
std::atomic<bool> countAllocations{false};
std::atomic<long> allocations{0};

}  // namespace

// Counting replacements of the global allocation functions for this test binary.
void* operator new(std::size_t n) {
    if (countAllocations.load(std::memory_order_relaxed)) allocations.fetch_add(1);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte. operator new must return a non-null pointer or throw.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation passes through the same counter and
// is counted once.
void* operator new[](std::size_t n) {
    return operator new(n);
}
// Every replaced new ends in malloc, so each form of delete, sized or not, has to end in free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using FrameLoop = EngineTest;

// Gives a frame typical work to do: transform changes, input polling and, for some instances, a
// routine.
class Mover : public Behaviour {
public:
    float speed = 1.0f;
    int taps = 0;
    void Update() override {
        transform()->Translate({speed * Time::deltaTime(), 0, 0});
        transform()->Rotate({0, 10 * Time::deltaTime(), 0});
        if (Input::GetMouseButtonDown(0)) ++taps;
    }
    // Cycles through a timed wait, a one-frame wait and a predicate wait, so the measured frames
    // exercise each kind and also the change from one to the next.
    Routine Blink() {
        for (;;) {
            co_await WaitSeconds(0.05f);
            gameObject()->transform()->SetLocalScale({1, 1, 1});
            co_await NextFrame();
            co_await WaitUntil([this] { return transform()->position().x > 0; });
        }
    }
};

}  // namespace

TEST_F(FrameLoop, SteadyStateFramesDoNotAllocate) {
    ScriptedInputBackend script;
    // Taps fall on frames 1, 8, 15 and so on up to 295, beyond the 220 frames run, so input keeps
    // arriving through the whole measured window.
    for (uint64_t f = 1; f < 300; f += 7)
        script.Tap(f, {float(f), 10});
    // Frames 50, 51 and 60 lie after the 20 warm-up frames, so pause and back key handling is
    // measured too.
    script.Pause(50, true).Pause(51, false).BackKey(60);
    Input::SetBackend(&script);
    std::vector<Mover*> movers;
    for (int i = 0; i < 50; ++i) {
        GameObject* parent = GameObject::Create("p");
        auto* m = GameObject::Create("m", parent->transform())->AddComponent<Mover>();
        m->speed = 0.1f * i;
        movers.push_back(m);
        if (i % 3 == 0) m->StartRoutine(m->Blink());
    }
    int rendered = 0;
    Engine::SetRenderHook([&rendered] { ++rendered; });
    Engine::AddFrameHook(FrameStage::BeforeUpdate, [] {});
    // Twenty frames at 1/60 s are about 0.33 s, well past Blink's 0.05 s wait, so Start calls and
    // first resumes happen before counting begins.
    for (int i = 0; i < 20; ++i)
        Engine::Frame(1 / 60.0f);  // warm-up

    allocations = 0;
    countAllocations = true;
    for (int i = 0; i < 200; ++i)
        Engine::Frame(1 / 60.0f);
    // Counting stops before the checks, since gtest may allocate while evaluating them.
    countAllocations = false;

    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(rendered, 220);
    EXPECT_GT(movers[0]->taps, 10);
    // Routines start for i = 0, 3, ... 48, which is 17 of the 50 movers. Blink loops forever, so
    // none has ended.
    EXPECT_EQ(Engine::routineCount(), 17u);
}

TEST_F(FrameLoop, PauseAndFocusReachActiveBehavioursBeforeUpdate) {
    ScriptedInputBackend script;
    script.Pause(2, true).Focus(2, false).Pause(3, false);
    Input::SetBackend(&script);
    Make("a");
    Recorder* off = Make("off");
    Frames(1);
    off->SetEnabled(false);
    TakeLog();
    Frames(2);
    // Frame 2 brings the pause and the focus loss, frame 3 the resume. Update still runs in the
    // paused frame, and the disabled Recorder hears nothing.
    EXPECT_EQ(TakeLog(), (Strings{"a.Pause1", "a.Focus0", "a.Update", "a.Pause0", "a.Update"}));
    Input::SetBackend(nullptr);
}

TEST_F(FrameLoop, RunsHeadlessAndResets) {
    EXPECT_FALSE(Engine::inFrame());
    bool inside = false;
    Engine::AddFrameHook(FrameStage::AfterUpdate, [&inside] { inside = Engine::inFrame(); });
    Frames(3);
    EXPECT_TRUE(inside);
    EXPECT_EQ(Time::frameCount(), 3u);
    Make("x");
    Engine::RequestQuit();
    EXPECT_TRUE(Engine::quitRequested());
    Engine::Reset();
    EXPECT_FALSE(Engine::quitRequested());
    EXPECT_EQ(Engine::objectCount(), 0u);
    EXPECT_EQ(Time::frameCount(), 0u);
    // Put back to false so that a hook surviving the reset would show by setting it again.
    inside = false;
    Frames(1);
    EXPECT_FALSE(inside);  // hooks were cleared
}
