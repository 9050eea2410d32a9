/*
 * Plays scripted events into the static Input state and checks what a game would read on each
 * frame. Most tests queue events on a ScriptedInputBackend by frame number; each Frame() call then
 * advances Time and polls, and the events that are due become touch phases, mouse button states,
 * key flags, listener calls or a new screen size. One test builds an InputFrame by hand and passes
 * it to Input::Process. Input and Time outlive a test, so the fixture resets both before and
 * after.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"

using namespace pellix::engine;

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        Input::SetBackend(&script);
    }
    void TearDown() override {
        // Runs before the member script is destroyed, so Input is reset while the backend it was
        // given still exists.
        Input::Reset();
        Time::Reset();
    }
    // One frame as the frame loop runs it: time first, then the poll.
    static void Frame() {
        Time::Advance(1 / 60.0f);
        Input::Poll();
    }
    ScriptedInputBackend script;
};

// What one frame showed of the touch. The drag test stores deltaPosition in position, so its
// checks on that field are about movement.
struct Seen {
    int count;
    TouchPhase phase;
    Vector2 position;
};

}  // namespace

TEST_F(InputTest, TapGoesBeganThenEndedThenNothing) {
    // Script frames count from 1, so frame 2 is the second Frame() call and the first one sees no
    // touch. The lift follows one frame after the press.
    script.Tap(2, {100, 200});
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position.x, 100.0f);
    EXPECT_EQ(Input::GetTouch(0).position.y, 200.0f);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // On the Ended frame the touch is still counted, but the button it stands for is no longer
    // held.
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::anyKeyDown());
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::mousePosition().x, 100.0f);  // the last known position stays
    EXPECT_TRUE(script.finished());
}

TEST_F(InputTest, DragReportsMovesStationaryAndDeltas) {
    script.TouchDown(1, {0, 0}).TouchMove(2, {10, 0}).TouchMove(2, {30, 5}).TouchUp(4, {40, 5});
    std::vector<Seen> seen;
    for (int i = 0; i < 5; ++i) {
        Frame();
        // The fifth pass reads a touch when there is none; only its count is checked.
        Touch t = Input::GetTouch(0);
        seen.push_back({Input::touchCount(), t.phase, t.deltaPosition});
    }
    // Moves within one frame coalesce; a frame without movement is stationary.
    EXPECT_EQ(seen[0].phase, TouchPhase::Began);
    EXPECT_EQ(seen[1].phase, TouchPhase::Moved);
    // Two moves fall in frame 2, to x 10 and then 30. The delta spans both: 30 - 0 = 30.
    EXPECT_EQ(seen[1].position.x, 30.0f);  // delta
    EXPECT_EQ(seen[1].position.y, 5.0f);
    EXPECT_EQ(seen[2].phase, TouchPhase::Stationary);
    EXPECT_EQ(seen[3].phase, TouchPhase::Ended);
    // The lift carries movement of its own: from x 30 to 40 is 10.
    EXPECT_EQ(seen[3].position.x, 10.0f);
    EXPECT_EQ(seen[4].count, 0);
}

TEST_F(InputTest, DownAndUpInOneFrameStillShowBothPhases) {
    script.TouchDown(1, {5, 5}).TouchUp(1, {6, 6}).TouchDown(1, {50, 50});
    std::vector<TouchPhase> phases;
    for (int i = 0; i < 4; ++i) {
        Frame();
        // Canceled marks a frame without a touch here, so a gap between the two taps would show up
        // in the list.
        phases.push_back(Input::touchCount() ? Input::GetTouch().phase : TouchPhase::Canceled);
    }
    // The touch changes phase once per frame, so the three events of frame 1 spread over three
    // frames: the second press waits until the first touch has ended.
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended,
                                               TouchPhase::Began, TouchPhase::Stationary}));
    EXPECT_EQ(Input::GetTouch().position.x, 50.0f);
}

TEST_F(InputTest, CancelEndsTheTouch) {
    script.TouchDown(1, {5, 5}).TouchCancel(2);
    Frame();
    Frame();
    EXPECT_EQ(Input::GetTouch().phase, TouchPhase::Canceled);
    // A cancel releases mouse button 0 as a lift does, so code that waits for the release still
    // gets it.
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::touchPressed());
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, AFloodOfMovesNeverLosesTheUp) {
    InputFrame f;
    f.AddPointer(PointerEvent::Kind::Down, {0, 0});
    for (int i = 1; i <= 100; ++i)
        f.AddPointer(PointerEvent::Kind::Move, {float(i), 0});
    f.AddPointer(PointerEvent::Kind::Up, {200, 0});
    // 102 events are offered and the count stops at the limit. Moves give way, while the Down
    // keeps the first slot and the Up takes the last.
    EXPECT_EQ(f.pointerCount, InputFrame::kMaxPointerEvents);
    EXPECT_EQ(f.pointer[0].kind, PointerEvent::Kind::Down);
    EXPECT_EQ(f.pointer[InputFrame::kMaxPointerEvents - 1].kind, PointerEvent::Kind::Up);
    Input::SetBackend(nullptr);
    Time::Advance(0.1f);
    Input::Process(f);
    EXPECT_EQ(Input::GetTouch().phase, TouchPhase::Began);
    Time::Advance(0.1f);
    // An empty frame is enough to bring out the Up held over from the frame before, with its own
    // position.
    Input::Process(InputFrame{});
    EXPECT_EQ(Input::GetTouch().phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch().position.x, 200.0f);
}

TEST_F(InputTest, BackKeyCountsOnlyOnItsFrame) {
    script.BackKey(2).AnyKey(3);
    std::vector<bool> back, any;
    for (int i = 0; i < 4; ++i) {
        Frame();
        back.push_back(Input::backKeyPressed());
        any.push_back(Input::anyKeyDown());
    }
    EXPECT_EQ(back, (std::vector<bool>{false, true, false, false}));
    // The back key on frame 2 also counts as any key, so this flag is set on two frames.
    EXPECT_EQ(any, (std::vector<bool>{false, true, true, false}));
}

TEST_F(InputTest, PauseAndFocusReachListenersInOrder) {
    struct L : AppEventListener {
        std::string name;
        // Both listeners write to one log, which makes the order between them visible.
        std::vector<std::string>* log;
        L(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
        void OnApplicationPause(bool p) override {
            log->push_back(name + (p ? " pause" : " resume"));
        }
        void OnApplicationFocus(bool f) override {
            log->push_back(name + (f ? " focus" : " blur"));
        }
    };
    std::vector<std::string> log;
    L a("a", &log), b("b", &log);
    Input::AddListener(&a);
    Input::AddListener(&b);
    Input::AddListener(&a);  // once only
    script.Focus(2, false).Pause(2, true).Pause(4, false);
    Frame();
    Frame();
    EXPECT_TRUE(Input::isPaused());
    EXPECT_FALSE(Input::hasFocus());
    // Each event reaches both listeners, in the order they were added, before the next event is
    // sent.
    EXPECT_EQ(log, (std::vector<std::string>{"a blur", "b blur", "a pause", "b pause"}));
    // One removal is enough although a was added twice, so only b hears the resume.
    Input::RemoveListener(&a);
    log.clear();
    Frame();
    Frame();
    EXPECT_FALSE(Input::isPaused());
    EXPECT_EQ(log, (std::vector<std::string>{"b resume"}));
}

TEST_F(InputTest, ScreenSizeLateEntriesAndQuit) {
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    Frame();
    Frame();
    script.ScreenSize(1, 720, 1280).Quit(2);  // already past: delivered on the next poll
    // Adding entries delivers nothing by itself: both stay pending until the poll in the next
    // Frame().
    EXPECT_FALSE(script.finished());
    Frame();
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::height(), 1280);
    EXPECT_TRUE(Input::quitRequested());
    Screen::SetSize(0, 50);  // ignored
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_TRUE(script.finished());
}
