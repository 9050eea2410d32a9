#pragma once
// The Timer mode's clocks: the start popup (its clock tilts and ticks, then flies into the top
// bar when the player starts) and the wiggling warning clock of the last seconds.
#include "engine/scene/Behaviour.h"
#include "engine/ui/Curve.h"

namespace pellix::engine {
class Image;
class PopupAnimator;
class RectTransform;
}  // namespace pellix::engine

namespace pellix::boardview {

class BoardView;

class ClockPopup : public engine::Behaviour {
public:
    engine::RectTransform* needleRect = nullptr;
    engine::RectTransform* clockRect = nullptr;
    engine::RectTransform* popupRect = nullptr;
    engine::RectTransform* backdrop = nullptr;  // the popup's root layer, gone when it closes
    engine::Image* shade = nullptr;
    engine::PopupAnimator* popIn = nullptr;  // the kit's pop-in of the backdrop and the panel
    engine::RectTransform* home = nullptr;   // the top bar's clock place
    BoardView* view = nullptr;
    engine::Curve bumpClockAC{{0, 0, 0, 5}, {0.5f, 1.25f, 0, 0}, {1, 1, 0, 0}};
    engine::Curve smoothAC = engine::Curve::SmoothInOut();
    bool closed = false;
    float tilt = -20.0f;  // degrees

    static ClockPopup* Open(BoardView& view);
    // The popup's start button.
    void Close();
    void Update() override;

private:
    engine::Routine Show();
};

class ClockWarning : public engine::Behaviour {
public:
    engine::RectTransform* needleRect = nullptr;
    engine::RectTransform* clockRect = nullptr;
    engine::Curve bumpClockAC{{0, 0, 0, 5}, {0.5f, 1.25f, 0, 0}, {1, 1, 0, 0}};
    engine::Curve wiggleAC{{0, 0, 0, 0},        {0.15f, 1, 0, 0},     {0.35f, -1, 0, 0},
                           {0.55f, 0.8f, 0, 0}, {0.75f, -0.6f, 0, 0}, {1, 0, 0, 0}};

    static ClockWarning* Open(BoardView& view, engine::RectTransform* place);
    void Update() override;

private:
    engine::Routine Run();
};

}  // namespace pellix::boardview
