#pragma once
// The engine's input fed from the editor's own SDL event loop (Dear ImGui reads the same events):
// the left button as the first touch and Escape as the back key, queued until the frame polls.
#include "engine/input/InputBackend.h"

namespace PellixEditor {

class QueuedInput final : public pellix::engine::InputBackend {
public:
    void Pointer(pellix::engine::PointerEvent::Kind kind, pellix::engine::Vector2 at) {
        pending_.AddPointer(kind, at);
        if (kind == pellix::engine::PointerEvent::Kind::Down) pending_.anyKeyPressed = true;
    }
    void Back() { pending_.backPressed = pending_.anyKeyPressed = true; }
    void Resize(int w, int h) {
        pending_.screenWidth = w;
        pending_.screenHeight = h;
    }
    void Poll(pellix::engine::InputFrame& frame) override {
        frame = pending_;
        pending_ = pellix::engine::InputFrame{};
    }

private:
    pellix::engine::InputFrame pending_;
};

}  // namespace PellixEditor
