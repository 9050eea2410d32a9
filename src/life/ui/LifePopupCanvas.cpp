/*
 * Builds the popup's widgets on a popup canvas, then adds the LifePopup component and ties the two
 * together. Icons and the caption's wording are set once; the title, count, timer, price and the
 * caption's visibility are copied from the popup's fields by onChanged. The widgets have to exist
 * before the binding, which captures pointers to them. Clicks go the other way, through RefillBtn
 * and Close.
 */
#include "life/ui/LifePopupCanvas.h"

#include "engine/loc/Localization.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "ui/Popup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using namespace engine;

namespace {
// Layout, canvas units of a 1000-unit-high canvas (a 9:16 phone is 562 units wide).
constexpr float kPanelWidth = 500, kPanelHeight = 560;
constexpr float kTitleY = 210, kTitleSize = 48;
constexpr float kHeartY = 70, kHeartSize = 170, kCountSize = 64;
constexpr float kCaptionY = -45, kCaptionSize = 30;
constexpr float kTimerY = -95, kTimerSize = 46;
constexpr float kRefillY = -185, kRefillWidth = 300, kRefillHeight = 96, kPriceSize = 40;
constexpr float kCoinX = -70, kCoinSize = 52, kPriceX = 30;
// These match offsets from the panel's centre: the close button reaches 215 + 35 = 250, half the
// panel's width, and 245 + 35 = 280, half its height.
constexpr float kCloseX = 215, kCloseY = 245, kCloseSize = 70;
const Color kInk{0.35f, 0.2f, 0.12f, 1};
const Color kTitleTop = Color::FromBytes(0xff, 0x9d, 0x2e);
const Color kTitleBottom = Color::FromBytes(0xc8, 0x4b, 0x0c);

// The cast is unchecked, so the component must sit on an object whose transform is a
// RectTransform.
void Place(Component* c, Vector2 position) {
    static_cast<RectTransform*>(c->transform())->anchoredPosition = position;
}
}  // namespace

LifePopup* BuildLifePopupCanvas(Curve popIn) {
    ui::Popup p = ui::MakePopup({.name = "LifePopup",
                                 .size = {kPanelWidth, kPanelHeight},
                                 .sortingOrder = ui::kLifePopupOrder,
                                 .curve = popIn});
    RectTransform* panel = p.panel;

    ShadowText* title = ShadowText::Create(panel, "Title", kTitleSize, Color::white(),
                                           Color(1, 1, 1, 0.9f), {0, -3});
    Place(title, {0, kTitleY});
    title->SetGradient(kTitleTop, kTitleBottom);

    Image* heart =
        ui::MakeIcon("Heart", panel, "Icons/Heart", {0, kHeartY}, {kHeartSize, kHeartSize});
    heart->preserveAspect = true;
    // A child of the heart, so changing kHeartY moves the number along with it.
    ShadowText* count = ShadowText::Create(heart->transform(), "Count", kCountSize);

    Text* caption = CreateText("NextLifeIn", panel, Localization::Get().Text("nextLifeIn"),
                               kCaptionSize, {0, kCaptionY}, {kPanelWidth - 80, 44}, kInk);
    caption->raycastTarget = false;
    Text* timer =
        CreateText("Timer", panel, "", kTimerSize, {0, kTimerY}, {kPanelWidth - 80, 60}, kInk);
    timer->raycastTarget = false;

    Button* refill = ui::MakeButton("Refill", panel, "Buttons/Green", "", {0, kRefillY},
                                    {kRefillWidth, kRefillHeight});
    // The coin lies on top of the button, so it is kept from being a raycast target of its own.
    ui::MakeIcon("Coin", refill->transform(), "Icons/Coin", {kCoinX, 3}, {kCoinSize, kCoinSize})
        ->raycastTarget = false;
    ShadowText* price = ShadowText::Create(refill->transform(), "Price", kPriceSize, Color::white(),
                                           Color(0, 0, 0, 0.35f), {0, -3});
    Place(price, {kPriceX, 3});

    Button* close = ui::MakeButton("Close", panel, "Buttons/Red", "<b>X</b>", {kCloseX, kCloseY},
                                   {kCloseSize, kCloseSize}, 36);

    // Set up and popping in from here on (its Awake runs now).
    LifePopup* popup = p.root->AddComponent<LifePopup>();
    // The curve is captured by value because the pop-in goes on over later frames, after this
    // function's parameter is gone.
    popup->popInCurve = [popIn](float t) { return popIn.Evaluate(t); };
    // Show's onApply also ends in Changed, so this runs on animation steps as well as on data
    // changes. It copies all the bound fields each time without tracking which one changed;
    // backdropAlpha and panelScale are not among them.
    popup->onChanged = [popup, title, count, caption, timer, price] {
        title->SetText("<b>" + popup->titleText + "</b>");
        count->SetText("<b>" + popup->lifeCountText + "</b>");
        caption->gameObject()->SetActive(popup->captionShown);
        timer->SetText(popup->timerText);
        price->SetText("<b>" + popup->priceText + "</b>");
    };
    refill->onClick = [popup] { popup->RefillBtn(); };
    close->onClick = [popup] { popup->Close(); };
    // Awake filled the fields while onChanged was still empty, so its notifications reached no
    // widget. Without this call the title, count and price would stay blank until the next change.
    popup->onChanged();
    return popup;
}

}  // namespace pellix
