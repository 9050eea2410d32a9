#pragma once
// A pressable element: put it on an object with a Graphic (the hit area, tinted while pressed).
// A touch that begins on an interactable button belongs to the UI: UI::PointerOverUI() stays true
// until it ends, so the board ignores it.
#include <functional>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/scene/Component.h"

namespace pellix::engine {

class Graphic;

class Button : public Component {
public:
    Button();
    ~Button() override;

    bool interactable = true;
    std::function<void()> onPressed;   // the finger went down on it
    std::function<void()> onReleased;  // the finger went up (anywhere) after pressing it
    std::function<void()> onClick;     // released while still over it
    // Colour multiplied into the target graphic while pressed / while not interactable.
    Color pressedTint{0.82f, 0.82f, 0.82f, 1};
    Color disabledTint{0.6f, 0.6f, 0.6f, 0.8f};
    // The graphic that shows the state (default: the object's first Graphic).
    Graphic* targetGraphic = nullptr;

    bool isPressed() const;
    // Some button is held down this frame.
    static bool AnyPressed();
    static Button* Pressed();

    // Simulates a full click (tests, keyboard shortcuts).
    void Click();

private:
    friend class UI;
};

// The UI side of input: routes the first touch to buttons once per frame, before the game's
// Update (and lazily from any query, so the order of calls does not matter).
class UI {
public:
    // The current touch began over a UI element that takes touches (stays true through its end).
    static bool PointerOverUI();
    // The top-most touchable graphic at a screen point (pixels, origin bottom-left), or null.
    static Graphic* RaycastScreenPoint(Vector2 screen);
    // Runs the routing for this frame if it has not run yet.
    static void ProcessInput();
    // Forgets pressed buttons and touch ownership (tests, scene changes).
    static void Reset();
    // The held button lets go without a click; the touch stays the UI's (a list that starts
    // scrolling under the finger takes the touch from the button it began on).
    static void CancelPress();
};

}  // namespace pellix::engine
