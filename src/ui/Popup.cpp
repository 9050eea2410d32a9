/*
 * Assembles the common popup tree of root, backdrop, card panel and animator, and hands back its
 * parts still closed. The caller adds its content under the panel, then opens the animator;
 * CloseAndDestroy is the matching way out.
 */
#include "ui/Popup.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFactory.h"
#include "ui/Widgets.h"

namespace pellix::ui {

namespace {
// Canvas units kept clear between a popup and the window's edge.
constexpr float kPopupMargin = 12;
}  // namespace

Popup MakePopup(const PopupOptions& options) {
    Popup p;
    if (options.parent == nullptr) {
        // Reach and margin count twice, once for each side. The default 430 by 560 panel with no
        // reach needs 454 by 584, so the canvas keeps its reference height of 1000; only a popup
        // taller than that raises it.
        const float wide = options.size.x + 2 * (options.reach.x + kPopupMargin);
        const float tall = options.size.y + 2 * (options.reach.y + kPopupMargin);
        engine::Canvas* canvas = engine::CreateCanvas(
            options.name, std::max(options.referenceHeight, tall), options.sortingOrder);
        canvas->GetComponent<engine::CanvasScaler>()->minReferenceWidth = wide;
        p.root = canvas->gameObject();
    } else {
        p.root = engine::CreateStretched(options.name, options.parent)->gameObject();
    }
    engine::RectTransform* back = engine::CreateStretched("Backdrop", p.root->transform());
    p.backdrop = back->gameObject()->AddComponent<engine::Image>();
    p.backdrop->color = Shade(0);
    engine::Image* card = MakeCard("Panel", p.root->transform(), {0, 0}, options.size);
    if (!card->sprite) card->color = options.fallbackPanel;
    p.panel = card->rectTransform();
    p.panel->SetLocalScale({0, 0, 1});
    p.animator = p.root->AddComponent<engine::PopupAnimator>();
    p.animator->backdrop = p.backdrop;
    p.animator->panel = p.panel;
    p.animator->curve = options.curve;
    return p;
}

void CloseAndDestroy(engine::PopupAnimator* animator, engine::GameObject* root, float seconds,
                     std::function<void()> then) {
    // The root is destroyed before then runs, so then must not rely on the popup's objects. It may
    // be empty, hence the check.
    animator->Close(seconds, [root, then = std::move(then)] {
        engine::Destroy(root);
        if (then) then();
    });
}

}  // namespace pellix::ui
