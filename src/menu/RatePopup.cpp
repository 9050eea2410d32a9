/*
 * Collects a star rating and turns a high one into a request for the store's review prompt. Open
 * lays out five star buttons with Rate hidden behind the "Later" position; StarClick stores the
 * rating and brings Rate out, and Rate or "Later" ends in Close. The closing flag blocks all three
 * handlers once the popup is on its way out.
 */
#include "menu/RatePopup.h"

#include "board/BoardSounds.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "menu/MenuManager.h"
#include "services/NimbrelManager.h"
#include "ui/Popup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

namespace {
constexpr float kPanelW = 460, kPanelH = 420;
constexpr float kStarSize = 70, kStarStep = 78, kStarsY = 10;
}  // namespace

void RatePopup::Awake() {
    instance = this;
}

void RatePopup::OnDestroy() {
    if (instance == this) instance = nullptr;
}

RatePopup* RatePopup::Open(MenuManager* menu) {
    ui::Popup p = ui::MakePopup({.name = "RatePopup", .size = {kPanelW, kPanelH}});
    auto* r = p.root->AddComponent<RatePopup>();
    r->menuManager = menu;
    r->animator = p.animator;
    engine::ShadowText* title =
        ui::MakeLabel("Title", p.panel, 40, {0, 130}, {kPanelW - 60, 110}, ui::Ink());
    title->shadow->color = engine::Color(0, 0, 0, 0);
    if (menu != nullptr) {
        menu->BindLoc(title, [] { return ui::Loc("rateUs"); });
    } else {
        title->SetText(ui::Loc("rateUs"));
    }
    for (int i = 0; i < 5; ++i) {
        // Centres the row on the middle star: indices 0 to 4 give x = -156, -78, 0, 78 and 156.
        // The handler gets i + 1, so ratings run from 1 to 5.
        const float x = (static_cast<float>(i) - 2.0f) * kStarStep;
        engine::Button* b = ui::MakeButton("Star", p.panel, "Icons/StarEmpty", "", {x, kStarsY},
                                           {kStarSize, kStarSize});
        r->starImgs[static_cast<size_t>(i)] = b->GetComponent<engine::Image>();
        b->onClick = [r, i] { r->StarClick(i + 1); };
    }
    r->rateBtn =
        ui::MakeButton("Rate", p.panel, "Buttons/Green", ui::Loc("rate"), {0, -120}, {220, 84}, 40);
    r->rateBtn->onClick = [r] { r->Rate(); };
    r->rateBtn->gameObject()->SetActive(false);
    engine::Button* later = ui::MakeButton("Later", p.panel, "Buttons/Blue", ui::Loc("later"),
                                           {0, -120}, {220, 84}, 36);
    later->onClick = [r] { r->Close(); };
    // "Later" stands where the rate button appears; it steps aside once a star is chosen.
    PlayBoardSound(AudioManager::Sounds::UI_Popup, 0.1f);
    p.animator->Open(0.5f);
    return r;
}

// Can be called repeatedly until the popup closes, and the last choice counts. Going from 5 to 3
// refills indices 0 to 2 and empties 3 and 4; only the chosen star itself sparks.
void RatePopup::StarClick(int32_t idx) {
    if (closing) return;
    rating = idx;
    for (int i = 0; i < 5; ++i) {
        if (starImgs[static_cast<size_t>(i)] == nullptr) continue;
        const bool full = i < idx;
        starImgs[static_cast<size_t>(i)]->sprite =
            ui::Sprite(full ? "Icons/Star" : "Icons/StarEmpty");
        if (full && i == idx - 1) ui::Spark(starImgs[static_cast<size_t>(i)]->transform(), 90);
    }
    PlayBoardSound(AudioManager::Sounds::ButterflyReached, 0.5f);
    // The buttons part on the first star only, while Rate is still inactive. At 220 wide and
    // centred on -120 and 120, they span -230 to -10 and 10 to 230, just filling the 460 wide
    // panel.
    if (rateBtn != nullptr && !rateBtn->gameObject()->activeSelf()) {
        rateBtn->gameObject()->SetActive(true);
        auto* rateRect = rateBtn->GetComponent<engine::RectTransform>();
        rateRect->anchoredPosition = {-120, -120};
        // The variable holds the parent of the rate button, not the "Later" button. That one is
        // found among the children by its object name, so the name must match the one given in
        // Open.
        if (auto* later = rateRect->parent()->gameObject()->transform()) {
            for (engine::Transform* c : later->children()) {
                if (c->gameObject()->name() == "Later") {
                    static_cast<engine::RectTransform*>(c)->anchoredPosition = {120, -120};
                }
            }
        }
    }
}

void RatePopup::Rate() {
    if (closing) return;
    if (rating > 3) {
        ++reviewsRequested;
        Nimbrel::NimbrelManager::ShowNativeReview();
    }
    PlayBoardSound(AudioManager::Sounds::UI_TapBtn, 0.5f);
    // Close sets the closing flag itself; setting it here beforehand would make Close return early
    // and leave the popup open.
    Close();
}

void RatePopup::Close() {
    if (closing) return;
    closing = true;
    engine::GameObject* root = gameObject();
    animator->Close(1.0f / 3.0f, [root] { engine::Destroy(root); });
}

}  // namespace pellix
