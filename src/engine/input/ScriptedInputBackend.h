#pragma once
// A headless backend that replays a script: input keyed by the frame that should see it
// (Time::frameCount() during that frame; the first frame is 1). Entries for a frame already past
// are delivered on the next poll, in the order they were added.
//
//   ScriptedInputBackend script;
//   script.Tap(3, {540, 300}).BackKey(10).Pause(20, true).Pause(25, false);
//   Input::SetBackend(&script);
#include <cstdint>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/input/InputBackend.h"

namespace pellix::engine {

class ScriptedInputBackend final : public InputBackend {
public:
    ScriptedInputBackend& TouchDown(uint64_t frame, Vector2 position);
    ScriptedInputBackend& TouchMove(uint64_t frame, Vector2 position);
    ScriptedInputBackend& TouchUp(uint64_t frame, Vector2 position);
    ScriptedInputBackend& TouchCancel(uint64_t frame);
    // Down at `frame`, up at frame + 1, same place.
    ScriptedInputBackend& Tap(uint64_t frame, Vector2 position);
    // Down at `frame` at `from`, moves evenly over `frames` frames, up at `to` one frame later.
    ScriptedInputBackend& Drag(uint64_t frame, Vector2 from, Vector2 to, int frames);
    ScriptedInputBackend& BackKey(uint64_t frame);
    ScriptedInputBackend& AnyKey(uint64_t frame);
    ScriptedInputBackend& Pause(uint64_t frame, bool paused);
    ScriptedInputBackend& Focus(uint64_t frame, bool focused);
    ScriptedInputBackend& ScreenSize(uint64_t frame, int width, int height);
    ScriptedInputBackend& Quit(uint64_t frame);
    // A mouse hovering at `position` (no button held) during `frame` only.
    ScriptedInputBackend& Hover(uint64_t frame, Vector2 position);

    void Poll(InputFrame& frame) override;
    // Every entry has been delivered.
    bool finished() const { return next_ >= entries_.size(); }
    void Clear();

private:
    enum class Kind : uint8_t {
        Down,
        Move,
        Up,
        Cancel,
        Back,
        AnyKey,
        Pause,
        Focus,
        Size,
        Quit,
        Hover
    };
    struct Entry {
        uint64_t frame;
        Kind kind;
        Vector2 position;
        int width = 0;
        int height = 0;
        bool flag = false;
    };
    ScriptedInputBackend& Add(Entry e);

    std::vector<Entry> entries_;  // sorted by frame, stable
    size_t next_ = 0;
};

}  // namespace pellix::engine
