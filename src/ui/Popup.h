#pragma once
// The one way to make a popup: a canvas of its own (or a layer inside a parent popup), the
// full-screen backdrop that takes every touch so nothing under the popup can be played, the card
// panel at scale 0, and the PopupAnimator that pops it in (backdrop to 0.5 × t, the panel's
// scale on the pop-in curve) and out again (the reverse). A new popup is this call plus its
// behaviour:
//
//   ui::Popup p = ui::MakePopup({.name = "PausePopup", .size = {430, 540}});
//   auto* m = p.root->AddComponent<PauseManager>();
//   ... labels and buttons under p.panel ...
//   p.animator->Open(1.0f / 3.0f, [m] { m->canClose = true; });
//   ... later: engine::Destroy(p.root), or p.animator->Close(1.0f / 3.0f, [root] { Destroy(root);
//   })
#include <functional>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Curve.h"
#include "ui/Theme.h"

namespace pellix::engine {
class GameObject;
class Image;
class PopupAnimator;
class RectTransform;
class Transform;
}  // namespace pellix::engine

namespace pellix::ui {

struct PopupOptions {
    const char* name = "Popup";
    engine::Vector2 size{430, 560};  // the panel, canvas units
    // With a parent the popup is a layer under it (a confirmation inside its pause popup) and
    // shares its canvas; otherwise it gets a canvas of its own.
    engine::Transform* parent = nullptr;
    int sortingOrder = kPopupSortingOrder;
    float referenceHeight = 1000;  // of its own canvas
    // How far the popup's parts reach beyond the panel on each side (a close badge on a corner, a
    // ribbon over the top). Its own canvas is made at least the panel, the reach and a margin wide
    // and tall, so the whole popup fits every portrait window down to 9:20.
    engine::Vector2 reach{0, 0};
    engine::Curve curve = engine::Curve::PopIn();
    // The panel shows the popup card picture, or this colour where the picture is missing.
    engine::Color fallbackPanel{0.98f, 0.97f, 0.93f, 1};
};

struct Popup {
    engine::GameObject* root = nullptr;  // destroy it to remove the popup
    engine::Image* backdrop = nullptr;   // the shade, opacity 0 until the pop-in runs
    engine::RectTransform* panel = nullptr;
    engine::PopupAnimator* animator = nullptr;  // on root
};

Popup MakePopup(const PopupOptions& options);

// Pops the popup out over `seconds`, then destroys `root` (its whole tree) and calls `then`.
void CloseAndDestroy(engine::PopupAnimator* animator, engine::GameObject* root, float seconds,
                     std::function<void()> then = {});

}  // namespace pellix::ui
