/*
 * Draws the desktop plugin's adverts on a canvas of its own. Create builds every part once, and
 * from then on Update only reads the plugin's state and switches parts on or off or rewrites their
 * texts. Control flows back in one place, the close button, which calls the plugin and leaves the
 * hiding to a later Update. The overlay lives as long as its plugin is the one NimbrelManager
 * holds, and destroys itself after that.
 */
#include "services/ui/DesktopAdOverlay.h"

#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/Text.h"
#include "services/DesktopNativePlugin.h"
#include "services/NimbrelManager.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace Nimbrel {

using namespace pellix::engine;

namespace {
// Layout, canvas units of a canvas 1000 units high (taller on windows narrower than the card).
constexpr int kSortingOrder = 2000;  // above the consent popup and every game canvas
// The Y values are offsets from the card's centre, up positive, so the card spans -300 to 300. The
// title covers 180 to 270 and the close button -260 to -180; a changed height or offset has to be
// checked against the neighbouring rows.
constexpr float kCardW = 480, kCardH = 600;
constexpr float kTitleY = 225, kTitleSize = 64;
constexpr float kKindY = 140, kKindSize = 28, kKindH = 76;
constexpr float kCountdownY = 10, kCountdownSize = 150;
constexpr float kNoteY = -120, kNoteSize = 26, kNoteH = 70;
constexpr float kCloseY = -220, kCloseW = 240, kCloseH = 80;
constexpr float kBannerHeight = 110;
const Color kShade{0.05f, 0.06f, 0.1f, 0.92f};
const Color kBannerBack{0.95f, 0.95f, 0.95f, 1};
const Color kBannerInk{0.35f, 0.37f, 0.45f, 1};

RectTransform* Child(Transform* parent, const char* name) {
    return static_cast<RectTransform*>(
        GameObject::CreateWith<RectTransform>(name, parent)->transform());
}
}  // namespace

DesktopAdOverlay* DesktopAdOverlay::Create(DesktopNativePlugin& plugin) {
    GameObject* root = GameObject::CreateWith<RectTransform>("NimbrelDesktopAds");
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->referenceHeight = 1000;
    // At 9:20 a canvas 1000 high would be only 450 wide, less than the card's 480. With a minimum
    // of 520 it grows to about 1156 high instead.
    scaler->minReferenceWidth = kCardW + 40;  // the card fits a 9:20 window too
    DontDestroyOnLoad(root);
    auto* view = root->AddComponent<DesktopAdOverlay>();
    // Has to be set before the first Update, which destroys an overlay without a plugin.
    view->plugin_ = &plugin;

    // The banner first, so a full-screen advert covers it.
    RectTransform* banner = Child(root->transform(), "Banner");
    banner->anchorMin = {0, 0};
    banner->anchorMax = {1, 0};
    banner->pivot = {0.5f, 0};
    // A width of 0 on stretched anchors means exactly the parent's width.
    banner->sizeDelta = {0, kBannerHeight};
    banner->gameObject()->AddComponent<Image>()->color = kBannerBack;
    pellix::ui::MakeLabel("Label", banner, 30, {0, 0}, {kCardW, kBannerHeight}, kBannerInk)
        ->SetText(pellix::ui::Loc("advertBanner"));
    view->banner = banner->gameObject();

    RectTransform* advert = Child(root->transform(), "Advert");
    advert->anchorMin = {0, 0};
    advert->anchorMax = {1, 1};
    advert->sizeDelta = {0, 0};
    advert->gameObject()->AddComponent<Image>()->color = kShade;  // takes every touch
    view->advert = advert->gameObject();

    Image* card = pellix::ui::MakeCard("Card", advert, {0, 0}, {kCardW, kCardH});
    view->card = card->gameObject();
    Transform* c = card->transform();
    ShadowText* title =
        pellix::ui::MakeLabel("Title", c, kTitleSize, {0, kTitleY}, {kCardW - 40, 90});
    title->SetGradient(pellix::ui::TitleTop(), pellix::ui::TitleBottom());
    title->SetText(pellix::ui::Loc("advert"));
    ShadowText* kind = pellix::ui::MakeLabel("Kind", c, kKindSize, {0, kKindY},
                                             {kCardW - 60, kKindH}, pellix::ui::Ink());
    // A ShadowText has two layers; a fully transparent shadow leaves just the main one visible on
    // the card.
    kind->shadow->color = Color(0, 0, 0, 0);
    // The plain Text is for outside readers, while new wording goes through the ShadowText so that
    // both layers change together.
    view->kindLabel = kind->main;
    view->kindText_ = kind;
    ShadowText* count =
        pellix::ui::MakeLabel("Countdown", c, kCountdownSize, {0, kCountdownY}, {kCardW - 40, 180});
    view->countdown = count->main;
    view->countdownText_ = count;
    count->SetGradient(pellix::ui::TitleTop(), pellix::ui::TitleBottom());
    count->SetText(std::string());
    ShadowText* note = pellix::ui::MakeLabel("Note", c, kNoteSize, {0, kNoteY},
                                             {kCardW - 60, kNoteH}, pellix::ui::Ink());
    note->shadow->color = Color(0, 0, 0, 0);
    note->SetText(pellix::ui::Loc("advertPlaceholder"));

    view->closeButton = pellix::ui::MakeButton("Close", c, "Buttons/Blue", pellix::ui::Loc("close"),
                                               {0, kCloseY}, {kCloseW, kCloseH}, 34);
    view->closeButton->onClick = [p = &plugin] { p->CloseOverlay(); };

    // Brings the parts in line with the plugin at once instead of showing them all until the next
    // frame. The plugin must already be NimbrelManager's current one, or this call destroys the
    // new overlay.
    view->Update();
    return view;
}

void DesktopAdOverlay::Update() {
    // The plugin went away (the services were shut down): so does its overlay.
    if (!plugin_ || NimbrelManager::nimbrelManager.get() != plugin_) {
        // Cleared first, so that another Update before the object is gone does not touch the old
        // plugin.
        plugin_ = nullptr;
        Destroy(gameObject());
        return;
    }
    const auto& o = plugin_->CurrentOverlay();
    const bool showing = o.kind != DesktopNativePlugin::OverlayKind::None;
    if (advert->activeSelf() != showing) advert->SetActive(showing);
    if (banner->activeSelf() != plugin_->BannerVisible())
        banner->SetActive(plugin_->BannerVisible());
    if (!showing) {
        // Forgets what was shown, so the next advert writes its kind and countdown again even if
        // they are the same as before.
        shownSeconds_ = -1;
        shownKind_ = -1;
        return;
    }
    if (int(o.kind) != shownKind_) {
        shownKind_ = int(o.kind);
        kindText_->SetText(pellix::ui::Loc(o.kind == DesktopNativePlugin::OverlayKind::Rewarded
                                               ? "advertRewarded"
                                               : "advertBreak"));
    }
    // Rounded up, so 4.2 seconds left reads 5 and the 1 stays until the time is over; at zero the
    // label is emptied. The text is set only when the whole number changes, not every frame.
    const int seconds = int(std::ceil(o.remainingSeconds));
    if (seconds != shownSeconds_) {
        shownSeconds_ = seconds;
        countdownText_->SetText(seconds > 0 ? std::to_string(seconds) : std::string());
    }
    // Until the plugin allows closing, the button is both disabled and hidden.
    closeButton->interactable = o.CanClose();
    if (closeButton->gameObject()->activeSelf() != o.CanClose())
        closeButton->gameObject()->SetActive(o.CanClose());
}

}  // namespace Nimbrel
