/*
 * Builds the consent popup's object tree from the outside in: the popup shell first, then the
 * title, the sentence with the links and the accept button on its panel, and last the start of the
 * opening animation. No wording is set here, and the caller gets the root with empty labels. Since
 * the labels are later filled by their position in the tree, the order in which they are created
 * must stay as it is.
 */
#include "services/gdpr/ui/GDPRCanvas.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/Text.h"
#include "services/gdpr/ui/OpenHyperlinks.h"
#include "ui/Popup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace Nimbrel {

using namespace pellix::engine;

namespace {
// Layout, canvas units. The canvas is at least ~415 units wide (see GDPRManager::Start).
constexpr float kReferenceHeight = 400;  // until GDPRManager::Start fits it to the screen
constexpr float kPopInSeconds = 1.0f / 3.0f;
constexpr float kPanelWidth = 380, kPanelHeight = 380;
constexpr float kTitleTop = 28, kTitleHeight = 56, kTitleSize = 34;
// The vertical bands share a panel 380 high: the title ends at 28 + 56 = 84, the sentence runs
// from 96 to 246, and the button's top edge lies at 380 - 48 - 64 = 268.
constexpr float kBodyInset = 38, kBodyTop = 96, kBodyHeight = 150, kBodySize = 19;
constexpr float kButtonWidth = 220, kButtonHeight = 64, kButtonBottom = 48, kButtonTextSize = 28;
const Color kPanel{0.98f, 0.97f, 0.93f, 1};
const Color kInk{0.16f, 0.18f, 0.3f, 1};
const Color kButton{0.25f, 0.72f, 0.3f, 1};

// The cast holds because CreateWith makes the object with a RectTransform as its transform.
RectTransform* Child(Transform* parent, const char* name) {
    return static_cast<RectTransform*>(
        GameObject::CreateWith<RectTransform>(name, parent)->transform());
}

// Pinned to the top edge of its parent, `top` below it, stretched across with `inset` margins.
void TopBand(RectTransform* r, float top, float height, float inset) {
    r->anchorMin = {0, 1};
    r->anchorMax = {1, 1};
    r->pivot = {0.5f, 1};
    // With stretched anchors the width is relative to the parent: an inset of 38 on the 380 wide
    // panel gives 380 - 76 = 304.
    r->sizeDelta = {-2 * inset, height};
    r->anchoredPosition = {0, -top};
}
}  // namespace

GameObject* BuildGDPRCanvas() {
    pellix::ui::Popup p = pellix::ui::MakePopup({.name = "GDPRCanvas",
                                                 .size = {kPanelWidth, kPanelHeight},
                                                 .sortingOrder = pellix::ui::kConsentOrder,
                                                 .referenceHeight = kReferenceHeight,
                                                 .fallbackPanel = kPanel});
    GameObject* root = p.root;
    RectTransform* panel = p.panel;

    RectTransform* title = Child(panel, "Title");
    TopBand(title, kTitleTop, kTitleHeight, kBodyInset);
    auto* titleText = title->gameObject()->AddComponent<Text>();
    titleText->fontSize = kTitleSize;
    titleText->color = kInk;
    titleText->raycastTarget = false;

    RectTransform* body = Child(panel, "Description");
    TopBand(body, kBodyTop, kBodyHeight, kBodyInset);
    auto* bodyText = body->gameObject()->AddComponent<Text>();
    bodyText->font = "Round";
    bodyText->fontSize = kBodySize;
    bodyText->color = kInk;
    bodyText->richText = true;
    bodyText->wordWrap = true;
    // Must sit on the same object as the Text, where it looks for the links.
    body->gameObject()->AddComponent<OpenHyperlinks>();

    // The caption's two layers are the third and fourth text labels.
    Button* button = pellix::ui::MakeButton("AcceptButton", panel, "Buttons/Green", "", {0, 0},
                                            {kButtonWidth, kButtonHeight}, kButtonTextSize);
    auto* buttonRect = static_cast<RectTransform*>(button->transform());
    // Replaces the placement MakeButton gave: anchor and pivot are both at the bottom centre, so
    // kButtonBottom is the gap below the button.
    buttonRect->anchorMin = buttonRect->anchorMax = {0.5f, 0};
    buttonRect->pivot = {0.5f, 0};
    buttonRect->anchoredPosition = {0, kButtonBottom};
    // The flat green is only for a button whose sprite is missing; a sprite keeps its own colours.
    if (auto* image = button->GetComponent<Image>(); image != nullptr && !image->sprite)
        image->color = kButton;

    p.animator->Open(kPopInSeconds);
    return root;
}

}  // namespace Nimbrel
