#include "ui/Popup.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFactory.h"
#include "ui/Widgets.h"

namespace pellix::ui {

Popup MakePopup(const PopupSpec& spec) {
    Popup p;
    if (spec.parent == nullptr) {
        p.root =
            engine::CreateCanvas(spec.name, spec.referenceHeight, spec.sortingOrder)->gameObject();
    } else {
        p.root = engine::CreateStretched(spec.name, spec.parent)->gameObject();
    }
    engine::RectTransform* back = engine::CreateStretched("Backdrop", p.root->transform());
    p.backdrop = back->gameObject()->AddComponent<engine::Image>();
    p.backdrop->color = Shade(0);
    engine::Image* card = MakeCard("Panel", p.root->transform(), {0, 0}, spec.size);
    if (!card->sprite) card->color = spec.fallbackPanel;
    p.panel = card->rectTransform();
    p.panel->SetLocalScale({0, 0, 1});
    p.animator = p.root->AddComponent<engine::PopupAnimator>();
    p.animator->backdrop = p.backdrop;
    p.animator->panel = p.panel;
    p.animator->curve = spec.curve;
    return p;
}

}  // namespace pellix::ui
