#pragma once
// The closed chest that waits on a chest slot of the home screen, shaking now and then, until it
// is tapped; and its opening: the lid jumps, light bursts out with sparkles, then the caller
// grants (ChestOpener) and shows the reward popup.
//
//   OpenChest* chest = OpenChest::Initialize(true, starSlot, [](bool isStar) { ... });
//   // the tap:  chest->PlayOpening([=] { auto r = ChestOpener::OpenStarChest(table); ... });
#include <functional>

#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class Image;
class RectTransform;
class Transform;
}  // namespace pellix::engine

namespace pellix {

class OpenChest : public engine::Behaviour {
public:
    // A chest on `slot` (the star chest's or the pet chest's picture), shaking at once.
    // `onTap` gets isStarChest.
    static OpenChest* Initialize(bool isStarChest, engine::Transform* slot,
                                 std::function<void(bool isStarChest)> onTap, float size = 150);

    // The opening animation; `onOpened` runs once the lid is off (about 0.7 s). Taps after the
    // first do nothing.
    void PlayOpening(std::function<void()> onOpened);
    void ClickOnChest();

    bool isStarChest = true;
    bool opening = false;
    engine::RectTransform* giftRect = nullptr;  // the shaking chest picture
    engine::Image* lid = nullptr;
    engine::Image* glow = nullptr;

private:
    engine::Routine Shake();
    engine::Routine Opening(std::function<void()> onOpened);
    std::function<void(bool)> onTap_;
    engine::RoutineId shaking_;
};

}  // namespace pellix
