/*
 * Shows a list of rewards as cards in a popup and tells the caller when the player has claimed
 * them. Show sizes the panel from the number of rewards, sets the cards at the places from
 * EntryPositions and starts Reveal, which pops them in one by one. Claim closes the popup, and
 * only when that animation ends are the rewards handed to the callback and the object destroyed.
 */
#include "rewards/RewardCanvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "rewards/RewardGrant.h"
#include "rewards/UiSound.h"
#include "ui/Popup.h"
#include "ui/RewardCard.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using namespace engine;

namespace {
// Layout, canvas units of a 1000-unit-high canvas.
constexpr float kPanelWidth = 430;
constexpr float kTitleY = 0.5f, kTitleSize = 50;  // title: its offset below the panel's top
constexpr float kButtonWidth = 260, kButtonHeight = 96;
// The entries' container is laid out 750 wide and shrunk onto the panel.
constexpr float kContainerWidth = 750;
constexpr Vector2 kCardSize{180, 220};
constexpr float kRevealStep = 0.12f;  // seconds between two entries popping in
}  // namespace

std::vector<Vector2> RewardCanvas::EntryPositions(int n) {
    std::vector<Vector2> out;
    if (n <= 0) return out;
    // Up to four entries share one line; from five on the first line takes the larger half. Five
    // give three at x = -200, 0, 200 with y = 0, then two at x = -100, 100 with y = -240.
    const int firstLine = n < 5 ? n : (n + 1) / 2;
    auto startX = [](int count) {
        switch (count) {
            case 2:
                return -100.0f;
            case 3:
                return -200.0f;
            case 4:
                return -300.0f;
            default:
                return 0.0f;
        }
    };
    int placed = 0;
    for (int line = 0; placed < n; ++line) {
        const int count = line == 0 ? firstLine : n - placed;
        const float x0 = startX(count);
        for (int i = 0; i < count; ++i)
            out.push_back(
                {x0 + 200.0f * static_cast<float>(i), -240.0f * static_cast<float>(line)});
        placed += count;
    }
    return out;
}

RewardCanvas* RewardCanvas::Show(const RewardList& shown, const Texts& texts, OnClosed onClosed) {
    const int n = static_cast<int>(shown.size());
    const float containerHeight = n < 5 ? 250.0f : 500.0f;
    // The container is shrunk so its widest line fits the panel, and never grown.
    const int perLine = n < 5 ? std::max(n, 1) : (n + 1) / 2;
    // Three cards span 2 * 200 + 180 = 580, so the scale is 380 / 580, about 0.66, and the panel
    // about 494 high. An empty list counts as one card, which keeps the width positive.
    const float lineWidth = 200.0f * static_cast<float>(perLine - 1) + kCardSize.x;
    const float kContainerScale = std::min(1.0f, (kPanelWidth - 50) / lineWidth);
    const float panelHeight = 330 + containerHeight * kContainerScale;
    ui::Popup p = ui::MakePopup({.name = "RewardCanvas",
                                 .size = {kPanelWidth, panelHeight},
                                 .sortingOrder = ui::kLifePopupOrder - 10});
    auto* canvas = p.root->AddComponent<RewardCanvas>();
    canvas->items = shown;
    canvas->onClosed_ = std::move(onClosed);
    canvas->animator = p.animator;
    instance = canvas;

    ShadowText* title = ShadowText::Create(p.panel, "Title", kTitleSize, Color::white(),
                                           Color(1, 1, 1, 0.9f), {0, -3});
    // Half the height leads from the panel's centre to its top edge, and the title sits 62 below
    // that.
    static_cast<RectTransform*>(title->transform())->anchoredPosition = {
        0, panelHeight * kTitleY - 62};
    title->SetGradient(ui::TitleTop(), ui::TitleBottom());
    title->SetText("<b>" + ui::Loc(texts.title) + "</b>");

    // Lines go down from the container's top line, so the block is centred by its height.
    RectTransform* container =
        CreateRect("Rewards", p.panel, {0.5f, 0.5f}, {0.5f, 0.5f},
                   {0, 22 + (containerHeight * 0.5f - 120.0f) * kContainerScale},
                   {kContainerWidth, containerHeight});
    // Scaling the container shrinks cards and gaps alike, which is why the offset and the panel
    // height above use the same factor.
    container->SetLocalScale({kContainerScale, kContainerScale, 1});
    const auto at = EntryPositions(n);
    for (int i = 0; i < n; ++i) {
        const auto& item = shown[static_cast<size_t>(i)];
        const std::string sprite = RewardSprite(item);
        ui::RewardCard card =
            ui::MakeRewardCard("RewardItem", container, sprite.c_str(), RewardText(item),
                               at[static_cast<size_t>(i)], kCardSize);
        card.amount->SetFontSize(46);
        auto* rect = static_cast<RectTransform*>(card.card->transform());
        // Cards start at zero scale, so they stay unseen until Reveal grows them.
        rect->SetLocalScale({0, 0, 1});
        canvas->entries.push_back(rect);
    }

    canvas->claimButton =
        ui::MakeButton("Claim", p.panel, "Buttons/Green", "<b>" + ui::Loc(texts.button) + "</b>",
                       {0, -panelHeight * 0.5f + 82}, {kButtonWidth, kButtonHeight});
    canvas->claimButton->onClick = [canvas] { canvas->Claim(); };

    PlayUiSound(AudioManager::Sounds::UI_Coins, 0.4f);
    p.animator->Open(1.0f / 3.0f);
    canvas->StartRoutine(canvas->Reveal());
    return canvas;
}

// The entries pop in one after the other once the panel stands, each with a sparkle.
Routine RewardCanvas::Reveal() {
    // This wait equals the opening time Show gives the animator, so the first card appears as the
    // panel comes to rest.
    co_await WaitSeconds(1.0f / 3.0f);
    const Curve pop = Curve::PopIn();
    for (size_t i = 0; i < entries.size(); ++i) {
        RectTransform* e = entries[i];
        ui::Spark(e, 200);
        if (i % 2 == 0) PlayUiSound(AudioManager::Sounds::UI_StarHit, 0.3f);
        // Each card grows for 0.3 s and is followed by a 0.12 s pause, so three cards are done
        // about 1.5 s after opening. The loop ends past the curve's last sample, hence the exact
        // scale set afterwards.
        for (float t = 0; t < 1; t += Time::deltaTime() / 0.3f) {
            const float s = pop.Evaluate(t);
            e->SetLocalScale({s, s, 1});
            co_await NextFrame();
        }
        e->SetLocalScale({1, 1, 1});
        co_await WaitSeconds(kRevealStep);
    }
}

void RewardCanvas::Claim() {
    // The button can still be tapped during the closing animation; the flag keeps the callback
    // from running twice. Claiming does not wait for Reveal to finish.
    if (claimed) return;
    claimed = true;
    RewardGrant::MarkClaimed();
    PlayUiSound(AudioManager::Sounds::UI_TapBtn, 0.5f);
    GameObject* root = gameObject();
    animator->Close(1.0f / 3.0f, [this, root] {
        if (onClosed_) {
            // The callback may open the next popup; this one is gone by then.
            auto done = std::move(onClosed_);
            auto handed = items;
            // Cleared before the callback, so a new RewardCanvas opened there sets its own pointer
            // and this one no longer counts as open. Without a callback, OnDestroy clears it.
            if (instance == this) instance = nullptr;
            done(handed, KindsOf(handed));
        }
        Destroy(root);
    });
}

void RewardCanvas::OnDestroy() {
    // The comparison matters when a newer popup already holds the pointer: this one is destroyed
    // after it and must not clear it.
    if (instance == this) instance = nullptr;
}

}  // namespace pellix
