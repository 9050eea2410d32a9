/*
 * Merges the engine's pointer, buttons and back key with the extra keys into one EditorInput,
 * whose pointer is already a board point. A script stores its entries by frame number, and For
 * folds those of one frame into a single ExtraKeys for the reader.
 */
#include "editor/core/EditorInputReader.h"

#include "engine/input/Input.h"

namespace PellixEditor {

using pellix::engine::Input;
using pellix::engine::Vector2;

EditorInput ReadEditorInput(const EditorCanvas& canvas, const ExtraKeys& keys, bool overPanel) {
    EditorInput in;
    const auto mouse = Input::mousePosition();
    in.pointerOnCanvas = !overPanel;
    in.worldPerPixel = canvas.WorldPerPixel();
    in.primaryDown = Input::GetMouseButtonDown(0);
    in.primaryHeld = Input::GetMouseButton(0);
    in.primaryUp = Input::GetMouseButtonUp(0);
    in.escape = Input::backKeyPressed();
    in.pointer = canvas.ScreenToWorld(Vector2(mouse.x, mouse.y));
    in.secondaryDown = keys.secondaryDown;
    // A right click brings its own position, which replaces the mouse's for this frame.
    if (keys.secondaryDown) in.pointer = canvas.ScreenToWorld(keys.secondaryAt);
    in.left = keys.left;
    in.right = keys.right;
    in.undo = keys.undo;
    in.redo = keys.redo;
    in.save = keys.save;
    return in;
}

ScriptedEditorKeys& ScriptedEditorKeys::RightClick(uint64_t frame, Vector2 at) {
    ExtraKeys k;
    k.secondaryDown = true;
    k.secondaryAt = at;
    entries_.emplace(frame, k);
    return *this;
}

ScriptedEditorKeys& ScriptedEditorKeys::Key(uint64_t frame, bool ExtraKeys::*key) {
    ExtraKeys k;
    k.*key = true;
    entries_.emplace(frame, k);
    return *this;
}

ExtraKeys ScriptedEditorKeys::For(uint64_t frame) const {
    ExtraKeys out;
    // Entries may share a frame: flags add up, and the right click added last gives the position,
    // as a multimap keeps equal keys in insertion order.
    auto [a, b] = entries_.equal_range(frame);
    for (auto it = a; it != b; ++it) {
        const ExtraKeys& k = it->second;
        if (k.secondaryDown) out.secondaryDown = true, out.secondaryAt = k.secondaryAt;
        out.left |= k.left;
        out.right |= k.right;
        out.undo |= k.undo;
        out.redo |= k.redo;
        out.save |= k.save;
    }
    return out;
}

}  // namespace PellixEditor
