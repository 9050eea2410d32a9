/*
 * Switches the home scene between three screens lying side by side. ClickOnBtn applies the tap's
 * immediate changes, records where everything stands and starts Slide, which moves screens, tabs
 * and indicator frame by frame and ends in Settle. Settle puts them exactly in place and hides the
 * shop or picker when it is not the chosen screen. Update watches the bar's width and calls Layout
 * when it changes. All of these work from currentBtn, so it must be set before any of them runs.
 */
#include "menu/NavigationBar.h"

#include <algorithm>

#include "board/BoardSounds.h"
#include "data/SaveManager.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "menu/AnimalPicker.h"
#include "menu/MenuManager.h"
#include "settings/AudioManager.h"
#include "ui/Theme.h"

namespace pellix {

using engine::Vector2;

namespace {
constexpr float kMaxTabSpacing = 280;  // the indicator's x of the outer tabs on a wide screen
constexpr float kBarSideMargin = 70;
}  // namespace

void NavigationBar::Awake() {
    instance = this;
}

void NavigationBar::OnDestroy() {
    // Another bar may have taken over the instance by now; only the one still registered clears
    // it.
    if (instance == this) instance = nullptr;
}

void NavigationBar::Start() {
    Relocalize();
    // The shop badge: the shop has not been looked at today.
    const PlayerData* p = SaveManager::playerData ? &*SaveManager::playerData : nullptr;
    // The badge needs level 7 or higher, and opening the shop tab ends it for the day, because
    // ClickOnBtn stores today's number in lastShopNotif.
    const bool badge =
        p != nullptr && p->level > 6 && SaveManager::LocalDayOfYear() != p->lastShopNotif;
    if (shopBadge != nullptr) shopBadge->gameObject()->SetActive(badge);
}

void NavigationBar::Relocalize() {
    txts[0] = ui::Loc(shopLoc);
    txts[1] = ui::Loc(homeLoc);
    txts[2] = simple_ ? std::string() : ui::Loc(animalsLoc);
    if (titleTxt != nullptr) titleTxt->SetText(txts[static_cast<size_t>(currentBtn)]);
}

void NavigationBar::SetSimpleVariant(bool simple) {
    simple_ = simple;
    if (tabIcons[2] != nullptr) tabIcons[2]->sprite = ui::Sprite(simple ? "Nav/Cup" : "Nav/Paw");
    Relocalize();
}

void NavigationBar::Update() {
    if (bar == nullptr) return;
    const float w = bar->rect().width;
    // laidOutWidth_ starts at -1, so the first positive width triggers a layout; a bar that has no
    // width yet is passed over.
    if (w > 0 && w != laidOutWidth_) Layout(w);
}

// A canvas 600 wide puts the screens 800 apart (the minimum beats 640) and the tabs (600 - 140) /
// 2 = 230 apart; at 1000 wide the distances are 1040 and the capped 280.
void NavigationBar::Layout(float canvasWidth) {
    laidOutWidth_ = canvasWidth;
    screenWidthUI = std::max(800.0f, canvasWidth + 40.0f);
    tabSpacing_ = std::min(kMaxTabSpacing, (canvasWidth - 2 * kBarSideMargin) / 2.0f);
    // In mid-slide nothing snaps: Slide reads the new distances on its next frame and settles at
    // its end.
    if (!moving) Settle();
}

// Screen i lies i - idx screen distances from the centre. For idx 2 and a distance of 800, shop
// goes to -1600, home to -800 and animals to 0, with the indicator one tab spacing to the right.
void NavigationBar::TargetsFor(int32_t idx, Vector2 out[kTabs], float& indicatorX) const {
    const float W = screenWidthUI;
    for (int i = 0; i < kTabs; ++i)
        out[i] = Vector2(W * static_cast<float>(i - idx), 0);
    indicatorX = tabSpacing_ * static_cast<float>(idx - 1);
}

void NavigationBar::Settle() {
    Vector2 targets[kTabs];
    float indicatorX = 0;
    TargetsFor(currentBtn, targets, indicatorX);
    for (int i = 0; i < kTabs; ++i) {
        if (screens[i] != nullptr) {
            screens[i]->anchoredPosition = targets[i];
            // Only the home screen stays built behind the others; shop and picker hide.
            if (i != 1) screens[i]->gameObject()->SetActive(i == currentBtn);
        }
        if (tabs[i] != nullptr) {
            const bool chosen = i == currentBtn;
            tabs[i]->anchoredPosition = Vector2(tabSpacing_ * static_cast<float>(i - 1), 0) +
                                        (chosen ? bigBtnPos : smallBtnPos);
            tabs[i]->sizeDelta = chosen ? bigBtnSize : smallBtnSize;
        }
        if (borders[i] != nullptr) {
            borders[i]->color = i == currentBtn ? activeBorderColor : passiveBorderColor;
        }
    }
    if (indicator != nullptr)
        indicator->anchoredPosition = Vector2(indicatorX, indicator->anchoredPosition.y);
    if (menuManager != nullptr && menuManager->animalPicker != nullptr && currentBtn != 2)
        menuManager->animalPicker->Hide();
}

void NavigationBar::ClickOnBtn(int32_t idx) {
    if (idx < 0 || idx >= btnCount || idx == currentBtn) return;
    currentBtn = idx;
    // Restarts the motion, also for a tap in mid-slide: the start positions recorded below are the
    // current ones, so the screens turn towards the new target without a jump.
    t = 0;
    PlayBoardSound(AudioManager::Sounds::UI_TapBtn, 0.5f);
    // The title moves into the chosen tab.
    if (title != nullptr && tabs[idx] != nullptr) {
        title->SetParent(tabs[idx], false);
        title->anchoredPosition = Vector2(0, 0);
    }
    if (titleTxt != nullptr) titleTxt->SetText(txts[static_cast<size_t>(idx)]);
    for (int i = 0; i < kTabs; ++i) {
        if (tabs[i] != nullptr) {
            tabStart_[i] = tabs[i]->anchoredPosition;
            tabs[i]->sizeDelta = i == idx ? bigBtnSize : smallBtnSize;
        }
        if (borders[i] != nullptr)
            borders[i]->color = i == idx ? activeBorderColor : passiveBorderColor;
        if (screens[i] != nullptr) screenStart_[i] = screens[i]->anchoredPosition;
    }
    if (indicator != nullptr) indicatorStart_ = indicator->anchoredPosition.x;
    if (screens[idx] != nullptr) screens[idx]->gameObject()->SetActive(true);
    if (idx == 2 && menuManager != nullptr && menuManager->animalPicker != nullptr)
        menuManager->animalPicker->Show();
    if (idx == 0) {
        if (SaveManager::playerData)
            SaveManager::playerData->lastShopNotif = SaveManager::LocalDayOfYear();
        if (shopBadge != nullptr) shopBadge->gameObject()->SetActive(false);
        if (!shopBuilt_ && menuManager != nullptr && MenuManager::services.buildShop &&
            screens[0] != nullptr) {
            // Set before the call, so the contents are built at most once. While no buildShop is
            // plugged in the flag stays false, and a later visit tries again.
            shopBuilt_ = true;
            MenuManager::services.buildShop(*menuManager, screens[0]);
        }
    }
    // A routine already running picks up the new currentBtn by itself; a second one would advance
    // t twice per frame. If none can be started, Settle jumps straight to the end state.
    if (!sliding_) {
        sliding_ = true;
        if (!StartRoutine(Slide())) {
            sliding_ = false;
            Settle();
        }
    }
}

engine::Routine NavigationBar::Slide() {
    moving = true;
    while (t < 1) {
        Vector2 targets[kTabs];
        float indicatorX = 0;
        TargetsFor(currentBtn, targets, indicatorX);
        const float k = animAC.Evaluate(std::min(t, 1.0f));
        for (int i = 0; i < kTabs; ++i) {
            if (screens[i] != nullptr) {
                screens[i]->anchoredPosition = screenStart_[i] + (targets[i] - screenStart_[i]) * k;
            }
            if (tabs[i] != nullptr) {
                const Vector2 end = Vector2(tabSpacing_ * static_cast<float>(i - 1), 0) +
                                    (i == currentBtn ? bigBtnPos : smallBtnPos);
                tabs[i]->anchoredPosition = tabStart_[i] + (end - tabStart_[i]) * k;
            }
        }
        if (indicator != nullptr) {
            indicator->anchoredPosition =
                Vector2(indicatorStart_ + (indicatorX - indicatorStart_) * k,
                        indicator->anchoredPosition.y);
        }
        // t is a fraction of the way, not seconds: at 2.5 per second a slide lasts about 0.4
        // seconds.
        t += engine::Time::deltaTime() * 2.5f;
        co_await engine::NextFrame();
    }
    moving = false;
    sliding_ = false;
    Settle();
}

}  // namespace pellix
