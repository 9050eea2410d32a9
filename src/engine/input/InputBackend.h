#pragma once
// What a platform layer (SDL, headless, scripted tests) reports once per frame.
#include <array>
#include <cstdint>

#include "engine/core/Vector2.h"

namespace pellix::engine {

// Screen positions are pixels with the origin at the bottom-left corner and y up (a backend whose
// window system counts from the top flips y).
struct PointerEvent {
    enum class Kind : uint8_t { Down, Move, Up, Cancel };
    Kind kind = Kind::Move;
    Vector2 position;
};

struct AppEvent {
    enum class Kind : uint8_t { Pause, Focus };
    Kind kind = Kind::Pause;
    // Pause: true when going to the background. Focus: true when gaining focus.
    bool value = false;
};

// One frame's worth of platform input, in the order it happened, in fixed-size arrays (no
// allocation per frame).
struct InputFrame {
    static constexpr int kMaxPointerEvents = 32;
    static constexpr int kMaxAppEvents = 8;

    std::array<PointerEvent, kMaxPointerEvents> pointer{};
    int pointerCount = 0;
    std::array<AppEvent, kMaxAppEvents> app{};
    int appCount = 0;
    bool backPressed = false;
    // Any key or button went down this frame (the back key included).
    bool anyKeyPressed = false;
    // Set when the screen size changed (0 = unchanged).
    int screenWidth = 0;
    int screenHeight = 0;
    bool quitRequested = false;
    // A mouse over the window with no button held (desktop only; touch screens have none).
    bool hoverValid = false;
    Vector2 hover;

    // When full, moves give way: a move replaces a trailing move, and a down, up or cancel
    // pushes out the latest move, so a finger is never left pressed by a lost up.
    void AddPointer(PointerEvent::Kind kind, Vector2 position) {
        const auto last = static_cast<size_t>(kMaxPointerEvents - 1);
        if (pointerCount < kMaxPointerEvents) {
            pointer[static_cast<size_t>(pointerCount++)] = {kind, position};
        } else if (kind == PointerEvent::Kind::Move) {
            if (pointer[last].kind == PointerEvent::Kind::Move) pointer[last].position = position;
        } else {
            for (size_t i = last + 1; i-- > 0;) {
                if (pointer[i].kind != PointerEvent::Kind::Move) continue;
                for (size_t k = i; k < last; ++k)
                    pointer[k] = pointer[k + 1];
                pointer[last] = {kind, position};
                return;
            }
        }
    }

    void AddApp(AppEvent::Kind kind, bool value) {
        if (appCount < kMaxAppEvents) app[static_cast<size_t>(appCount++)] = {kind, value};
    }
};

class InputBackend {
public:
    virtual ~InputBackend() = default;
    // Fills `frame` (already cleared) with what happened since the previous call.
    virtual void Poll(InputFrame& frame) = 0;
};

}  // namespace pellix::engine
