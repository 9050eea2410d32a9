#pragma once
// One frame of editor input put together: the primary pointer and the quit key come from the
// engine's input (a mouse's left button or the first touch; Escape), which the windowed editor
// feeds from SDL and tests from a ScriptedInputBackend; the right button, the arrow keys and the
// undo / redo / save shortcuts, which the game's input does not know, come beside it.
#include <cstdint>
#include <map>

#include "editor/core/EditorCanvas.h"
#include "editor/core/LevelEditor.h"
#include "engine/core/Vector2.h"

namespace PellixEditor {

struct ExtraKeys {
    bool secondaryDown = false;
    pellix::engine::Vector2 secondaryAt;  // screen pixels, origin bottom-left
    bool left = false, right = false;
    bool undo = false, redo = false, save = false;
};

// `overPanel`: the pointer is over a panel, so the canvas does not see it.
EditorInput ReadEditorInput(const EditorCanvas& canvas, const ExtraKeys& keys, bool overPanel);

// The extra keys of a script, keyed by frame like ScriptedInputBackend's entries.
class ScriptedEditorKeys {
public:
    ScriptedEditorKeys& RightClick(uint64_t frame, pellix::engine::Vector2 at);
    ScriptedEditorKeys& Key(uint64_t frame, bool ExtraKeys::*key);
    ExtraKeys For(uint64_t frame) const;

private:
    std::multimap<uint64_t, ExtraKeys> entries_;
};

}  // namespace PellixEditor
