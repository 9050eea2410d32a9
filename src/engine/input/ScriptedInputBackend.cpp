/*
 * Stores scripted input as a list of entries and turns those that are due into an InputFrame. The
 * builder methods all go through Add, which keeps the undelivered entries sorted by frame, and
 * they return the object so calls can be chained. Poll moves next_ forward while an entry's frame
 * is at or below Time::frameCount(), so the counter must already stand at a frame when that frame
 * is polled. Delivered entries stay in the vector until Clear.
 */
#include "engine/input/ScriptedInputBackend.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace pellix::engine {

// Searches only from next_ on: an insertion before it would shift a delivered entry back into
// reach. If frame 5 has been played and an entry for frame 2 arrives, it goes ahead of the pending
// later frames and the next Poll sends it.
ScriptedInputBackend& ScriptedInputBackend::Add(Entry e) {
    // After every entry of the same frame, so same-frame entries keep their order.
    auto at =
        std::upper_bound(entries_.begin() + static_cast<std::ptrdiff_t>(next_), entries_.end(),
                         e.frame, [](uint64_t f, const Entry& x) { return f < x.frame; });
    entries_.insert(at, e);
    return *this;
}

ScriptedInputBackend& ScriptedInputBackend::TouchDown(uint64_t frame, Vector2 position) {
    return Add({frame, Kind::Down, position});
}
ScriptedInputBackend& ScriptedInputBackend::TouchMove(uint64_t frame, Vector2 position) {
    return Add({frame, Kind::Move, position});
}
ScriptedInputBackend& ScriptedInputBackend::TouchUp(uint64_t frame, Vector2 position) {
    return Add({frame, Kind::Up, position});
}
ScriptedInputBackend& ScriptedInputBackend::TouchCancel(uint64_t frame) {
    // The position is only a default; Input keeps its own last position when it handles a cancel.
    return Add({frame, Kind::Cancel, {}});
}
ScriptedInputBackend& ScriptedInputBackend::Tap(uint64_t frame, Vector2 position) {
    TouchDown(frame, position);
    return TouchUp(frame + 1, position);
}

ScriptedInputBackend& ScriptedInputBackend::Drag(uint64_t frame, Vector2 from, Vector2 to,
                                                 int frames) {
    // Zero and negative counts become one step; a negative one could otherwise schedule the Up
    // before the Down.
    frames = std::max(frames, 1);
    TouchDown(frame, from);
    // Starts at 1 because the Down already covers `from`. Drag at frame 10 with frames = 4 puts
    // the Down on 10, moves at 0.25, 0.5, 0.75 and 1 of the way on frames 11 to 14, and the Up on
    // 15.
    for (int i = 1; i <= frames; ++i)
        TouchMove(frame + static_cast<uint64_t>(i),
                  Vector2::LerpUnclamped(from, to, static_cast<float>(i) / frames));
    return TouchUp(frame + static_cast<uint64_t>(frames) + 1, to);
}

ScriptedInputBackend& ScriptedInputBackend::Hover(uint64_t frame, Vector2 position) {
    return Add({frame, Kind::Hover, position});
}

ScriptedInputBackend& ScriptedInputBackend::BackKey(uint64_t frame) {
    return Add({frame, Kind::Back, {}});
}
ScriptedInputBackend& ScriptedInputBackend::AnyKey(uint64_t frame) {
    return Add({frame, Kind::AnyKey, {}});
}
ScriptedInputBackend& ScriptedInputBackend::Pause(uint64_t frame, bool paused) {
    Entry e{frame, Kind::Pause, {}};
    e.flag = paused;
    return Add(e);
}
ScriptedInputBackend& ScriptedInputBackend::Focus(uint64_t frame, bool focused) {
    Entry e{frame, Kind::Focus, {}};
    e.flag = focused;
    return Add(e);
}
ScriptedInputBackend& ScriptedInputBackend::ScreenSize(uint64_t frame, int width, int height) {
    Entry e{frame, Kind::Size, {}};
    e.width = width;
    e.height = height;
    return Add(e);
}
ScriptedInputBackend& ScriptedInputBackend::Quit(uint64_t frame) {
    return Add({frame, Kind::Quit, {}});
}

void ScriptedInputBackend::Poll(InputFrame& frame) {
    uint64_t now = Time::frameCount();
    // Testing with <= rather than == lets entries for skipped or past frames go out too, several
    // frames' worth in one poll if need be. Each entry is consumed once, so a second poll at the
    // same count adds nothing new.
    while (next_ < entries_.size() && entries_[next_].frame <= now) {
        const Entry& e = entries_[next_++];
        switch (e.kind) {
            case Kind::Down:
                frame.AddPointer(PointerEvent::Kind::Down, e.position);
                break;
            case Kind::Move:
                frame.AddPointer(PointerEvent::Kind::Move, e.position);
                break;
            case Kind::Up:
                frame.AddPointer(PointerEvent::Kind::Up, e.position);
                break;
            case Kind::Cancel:
                frame.AddPointer(PointerEvent::Kind::Cancel, e.position);
                break;
            case Kind::Back:
                frame.backPressed = true;
                frame.anyKeyPressed = true;
                break;
            case Kind::AnyKey:
                frame.anyKeyPressed = true;
                break;
            case Kind::Pause:
                frame.AddApp(AppEvent::Kind::Pause, e.flag);
                break;
            case Kind::Focus:
                frame.AddApp(AppEvent::Kind::Focus, e.flag);
                break;
            case Kind::Size:
                // Fields that hold a single value keep the last entry: of two sizes due in one
                // poll, only the later is seen.
                frame.screenWidth = e.width;
                frame.screenHeight = e.height;
                break;
            case Kind::Quit:
                frame.quitRequested = true;
                break;
            case Kind::Hover:
                frame.hoverValid = true;
                frame.hover = e.position;
                break;
        }
    }
}

void ScriptedInputBackend::Clear() {
    entries_.clear();
    // next_ is an index into entries_, so it must return to zero with it; otherwise Add would
    // start its search past the end.
    next_ = 0;
}

}  // namespace pellix::engine
