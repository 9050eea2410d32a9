#include "services/ui/DesktopAdOverlay.h"

#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/DesktopNativePlugin.h"
#include "services/NimbrelManager.h"

namespace Nimbrel {

using namespace pellix::engine;

namespace {
// Layout, canvas units of a 1000-unit-high canvas.
constexpr int kSortingOrder = 2000;  // above the consent popup and every game canvas
constexpr float kCloseSize = 90, kCloseMargin = 30;
constexpr float kCountdownSize = 160;
constexpr float kBannerHeight = 110;
const Color kAdvertBack{0.08f, 0.09f, 0.14f, 1};
const Color kBannerBack{0.95f, 0.95f, 0.95f, 1};
const Color kCloseBack{1, 1, 1, 0.9f};

RectTransform* Child(Transform* parent, const char* name) {
    return static_cast<RectTransform*>(
        GameObject::CreateWith<RectTransform>(name, parent)->transform());
}
}  // namespace

DesktopAdOverlay* DesktopAdOverlay::Create(DesktopNativePlugin& plugin) {
    GameObject* root = GameObject::CreateWith<RectTransform>("NimbrelDesktopAds");
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
    root->AddComponent<CanvasScaler>()->referenceHeight = 1000;
    DontDestroyOnLoad(root);
    auto* view = root->AddComponent<DesktopAdOverlay>();
    view->plugin_ = &plugin;

    // The banner first, so a full-screen advert covers it.
    RectTransform* banner = Child(root->transform(), "Banner");
    banner->anchorMin = {0, 0};
    banner->anchorMax = {1, 0};
    banner->pivot = {0.5f, 0};
    banner->sizeDelta = {0, kBannerHeight};
    banner->gameObject()->AddComponent<Image>()->color = kBannerBack;
    view->banner = banner->gameObject();

    RectTransform* advert = Child(root->transform(), "Advert");
    advert->anchorMin = {0, 0};
    advert->anchorMax = {1, 1};
    advert->sizeDelta = {0, 0};
    advert->gameObject()->AddComponent<Image>()->color = kAdvertBack;
    view->advert = advert->gameObject();

    RectTransform* count = Child(advert, "Countdown");
    count->sizeDelta = {600, 240};
    view->countdown = count->gameObject()->AddComponent<Text>();
    view->countdown->fontSize = kCountdownSize;
    view->countdown->raycastTarget = false;

    RectTransform* close = Child(advert, "Close");
    close->anchorMin = close->anchorMax = {1, 1};
    close->pivot = {1, 1};
    close->sizeDelta = {kCloseSize, kCloseSize};
    close->anchoredPosition = {-kCloseMargin, -kCloseMargin};
    close->gameObject()->AddComponent<Image>()->color = kCloseBack;
    view->closeButton = close->gameObject()->AddComponent<Button>();
    view->closeButton->onClick = [p = &plugin] { p->CloseOverlay(); };
    RectTransform* cross = Child(close, "Cross");
    cross->anchorMin = {0, 0};
    cross->anchorMax = {1, 1};
    cross->sizeDelta = {0, 0};
    auto* crossText = cross->gameObject()->AddComponent<Text>();
    crossText->SetText(std::string(1, 'X'));  // a glyph, not a word: the same in every language
    crossText->fontSize = 60;
    crossText->color = kAdvertBack;
    crossText->raycastTarget = false;

    view->Update();
    return view;
}

void DesktopAdOverlay::Update() {
    // The plugin went away (the services were shut down): so does its overlay.
    if (!plugin_ || NimbrelManager::nimbrelManager.get() != plugin_) {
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
        shownSeconds_ = -1;
        return;
    }
    const int seconds = int(std::ceil(o.remainingSeconds));
    if (seconds != shownSeconds_) {
        shownSeconds_ = seconds;
        countdown->SetText(seconds > 0 ? std::to_string(seconds) : std::string());
    }
    closeButton->interactable = o.CanClose();
    if (closeButton->gameObject()->activeSelf() != o.CanClose())
        closeButton->gameObject()->SetActive(o.CanClose());
}

}  // namespace Nimbrel
