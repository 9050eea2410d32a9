#include "services/gdpr/ui/GDPRCanvas.h"

#include "engine/render/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/Text.h"
#include "services/gdpr/ui/OpenHyperlinks.h"

namespace Nimbrel {

using namespace pellix::engine;

namespace {
// Layout, canvas units. The canvas is at least ~415 units wide (see GDPRManager::Start).
constexpr int kSortingOrder = 1000;  // above every game canvas
constexpr float kPanelWidth = 380, kPanelHeight = 380;
constexpr float kTitleTop = 28, kTitleHeight = 56, kTitleSize = 34;
constexpr float kBodyInset = 38, kBodyTop = 96, kBodyHeight = 150, kBodySize = 19;
constexpr float kButtonWidth = 220, kButtonHeight = 64, kButtonBottom = 48, kButtonTextSize = 28;
const Color kBackdrop{0, 0, 0, 0.5f};
const Color kPanel{0.98f, 0.97f, 0.93f, 1};
const Color kInk{0.16f, 0.18f, 0.3f, 1};
const Color kButton{0.25f, 0.72f, 0.3f, 1};

RectTransform* Child(Transform* parent, const char* name) {
    return static_cast<RectTransform*>(
        GameObject::CreateWith<RectTransform>(name, parent)->transform());
}

void Stretch(RectTransform* r) {
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    r->anchoredPosition = {0, 0};
}

// Pinned to the top edge of its parent, `top` below it, stretched across with `inset` margins.
void TopBand(RectTransform* r, float top, float height, float inset) {
    r->anchorMin = {0, 1};
    r->anchorMax = {1, 1};
    r->pivot = {0.5f, 1};
    r->sizeDelta = {-2 * inset, height};
    r->anchoredPosition = {0, -top};
}
// The game's framed picture when it is packaged, otherwise a plain block of the fallback colour.
void Framed(Image* image, const char* picture, Color fallback) {
    image->sprite = Resources::LoadSprite(picture);
    if (!image->sprite) {
        image->color = fallback;
        return;
    }
    if (image->sprite->border.any()) image->type = Image::Type::Sliced;
}
}  // namespace

GameObject* BuildGDPRCanvas() {
    GameObject* root = GameObject::CreateWith<RectTransform>("GDPRCanvas");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = kSortingOrder;
    root->AddComponent<CanvasScaler>()->referenceHeight = 400;

    RectTransform* backdropRect = Child(root->transform(), "Backdrop");
    Stretch(backdropRect);
    auto* backdrop = backdropRect->gameObject()->AddComponent<Image>();
    backdrop->color = kBackdrop;  // also takes every touch, so nothing below can be played

    RectTransform* panel = Child(root->transform(), "Panel");
    panel->sizeDelta = {kPanelWidth, kPanelHeight};
    Framed(panel->gameObject()->AddComponent<Image>(), "Panels/Popup", kPanel);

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
    body->gameObject()->AddComponent<OpenHyperlinks>();

    RectTransform* button = Child(panel, "AcceptButton");
    button->anchorMin = button->anchorMax = {0.5f, 0};
    button->pivot = {0.5f, 0};
    button->sizeDelta = {kButtonWidth, kButtonHeight};
    button->anchoredPosition = {0, kButtonBottom};
    Framed(button->gameObject()->AddComponent<Image>(), "Buttons/Green", kButton);
    button->gameObject()->AddComponent<Button>();
    ShadowText::Create(button, "Label", kButtonTextSize);

    auto* pop = root->AddComponent<PopupAnimator>();
    pop->backdrop = backdrop;
    pop->panel = panel;
    pop->Open(1.0f / 3.0f);
    return root;
}

}  // namespace Nimbrel
