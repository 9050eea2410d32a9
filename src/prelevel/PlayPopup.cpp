/*
 * Builds the popup shown before a level, keeps its two booster slots in step with the player
 * record and starts the level. Open creates the parts, then SetBoosters works out each Slot from
 * the record and ShowSlots draws it; ToggleBooster goes through the same pair after a change. The
 * choice itself is static and outlives the popup, until Play spends the boosters, sets the flags
 * in StaticData and calls the start callback. Play and Close share closing_, so once either has
 * gone through, both ignore further taps.
 */
#include "prelevel/PlayPopup.h"

#include <algorithm>

#include "data/SaveManager.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "rewards/UiSound.h"
#include "services/NimbrelManager.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"
#include "ui/Popup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using namespace engine;

namespace {
constexpr float kPanelWidth = 420, kPanelHeight = 600;
constexpr float kSlotY = -40, kSlotX = 90;
constexpr Vector2 kSelectedSize{150, 160}, kUnselectedSize{140, 140};

// Until StaticData holds settings, a default-constructed set stands in. It is static so the
// returned reference stays valid.
const GameSettings& Settings() {
    static const GameSettings initial;
    return StaticData::gameSettings ? *StaticData::gameSettings : initial;
}
}  // namespace

bool PlayPopup::BoostersUnlocked(int32_t level) {
    return level >= Settings().minLevelBooster;
}

// The result is a localisation term, which Open passes through ui::Loc, not text to show directly.
// An unknown mode id is treated like a missing record.
std::string PlayPopup::GoalTerm(int32_t level) {
    const LevelData* record = SaveManager::LevelRecordFor(level);
    if (record == nullptr) return "goalClassic";
    switch (record->gameModeId) {
        case 1:
            return "goalButterfly";
        case 2:
            return "goalTimer";
        default:
            return "goalClassic";
    }
}

PlayPopup* PlayPopup::Open(int32_t level, std::function<void()> onStart) {
    ui::Popup p = ui::MakePopup({.name = "PlayPopup", .size = {kPanelWidth, kPanelHeight}});
    auto* popup = p.root->AddComponent<PlayPopup>();
    instance = popup;
    popup->level = level;
    popup->onStart_ = std::move(onStart);
    popup->animator = p.animator;

    ShadowText* title =
        ShadowText::Create(p.panel, "Level", 58, Color::white(), Color(1, 1, 1, 0.9f), {0, -3});
    static_cast<RectTransform*>(title->transform())->anchoredPosition = {0, kPanelHeight / 2 - 70};
    title->SetGradient(ui::TitleTop(), ui::TitleBottom());
    title->SetText("<b>" + ui::LocWith("level", "{CURRENT LEVEL}", std::to_string(level)) + "</b>");
    Text* goal = CreateText("Goal", p.panel, ui::Loc(GoalTerm(level)), 32, {0, 150},
                            {kPanelWidth - 70, 90}, ui::Ink());
    goal->raycastTarget = false;
    Text* boosters = CreateText("Boosters", p.panel, ui::Loc("boosters"), 30, {0, 70},
                                {kPanelWidth - 70, 50}, ui::Ink());
    boosters->raycastTarget = false;

    static const char* const kIcons[2] = {"Boosters/Tnt", "Boosters/Paint"};
    // Index 0 is TNT (booster1) and 1 is paint (booster2) in every array here, in selectedBooster
    // and in the icon tables, so their orders must stay the same.
    for (int i = 0; i < 2; ++i) {
        const float x = i == 0 ? -kSlotX : kSlotX;
        Image* border = ui::MakeCard("Slot", p.panel, {x, kSlotY}, kUnselectedSize);
        popup->slotBorders[static_cast<size_t>(i)] = border;
        popup->slotRects[static_cast<size_t>(i)] = border->rectTransform();
        Image* icon = ui::MakeIcon("Icon", border->transform(), kIcons[i], {0, 5}, {90, 90});
        icon->preserveAspect = true;
        popup->slotIcons[static_cast<size_t>(i)] = icon;
        Image* count =
            ui::MakeIcon("CountPlate", border->transform(), "Panels/Counter", {45, -52}, {64, 44});
        ShadowText* countText = ShadowText::Create(count->transform(), "Count", 30);
        popup->counts[static_cast<size_t>(i)] = countText;
        Image* check =
            ui::MakeIcon("Check", border->transform(), "Flow/Check", {-48, 50}, {48, 48});
        popup->checks[static_cast<size_t>(i)] = check;
        auto* tap = border->gameObject()->AddComponent<Button>();
        tap->targetGraphic = border;
        // The index is captured by value, so each slot keeps its own number after the loop has
        // moved on.
        tap->onClick = [popup, i] { popup->ToggleBooster(i); };
    }
    Button* play = ui::MakeButton("Play", p.panel, "Buttons/Green",
                                  "<b>" + ui::Loc("play") + "</b>", {0, -200}, {280, 100}, 48);
    play->onClick = [popup] { popup->Play(); };
    Button* close = ui::MakeButton("Close", p.panel, "Buttons/Red", "<b>X</b>",
                                   {kPanelWidth / 2 - 36, kPanelHeight / 2 - 36}, {64, 64}, 34);
    close->onClick = [popup] { popup->Close(); };

    // The booster explanation the first time boosters can be taken.
    popup->tutorial = CreateStretched("BoosterTutorial", p.root->transform());
    Image* shade = popup->tutorial->gameObject()->AddComponent<Image>();
    shade->color = ui::Shade(0.75f);
    popup->tutorial->gameObject()->AddComponent<CanvasGroup>();
    Text* explain = CreateText("Explain", popup->tutorial, ui::Loc("boosterTutorial"), 38, {0, 170},
                               {480, 200}, Color::white());
    explain->raycastTarget = false;
    Button* gotIt = ui::MakeButton("GotIt", popup->tutorial, "Buttons/Green",
                                   "<b>" + ui::Loc("ok") + "</b>", {0, 40}, {220, 90}, 44);
    gotIt->onClick = [popup] { popup->CloseTutorial(); };
    // An exact match, not "at least": the explanation comes at each opening on the unlocking level
    // and no longer on later ones.
    popup->tutorialShowing = level == Settings().minLevelBooster;
    popup->tutorial->gameObject()->SetActive(popup->tutorialShowing);
    if (popup->tutorialShowing) popup->StartRoutine(popup->FadeInTutorial());

    // This has to follow the slot loop, since it draws into the borders, icons and labels made
    // there.
    popup->SetBoosters();
    PlayUiSound(AudioManager::Sounds::UI_Popup, 0.1f);
    p.animator->Open(1.0f / 3.0f);
    return popup;
}

Routine PlayPopup::FadeInTutorial() {
    auto* group = tutorial->gameObject()->GetComponent<CanvasGroup>();
    if (group == nullptr) co_return;
    group->alpha = 0;
    co_await WaitSeconds(0.3f);
    // The fade takes a third of a second whatever the frame rate: at 60 frames a second t grows by
    // 0.05 per frame, about 20 frames. The loop leaves before alpha reaches 1, so the last line
    // sets it.
    for (float t = 0; t < 1; t += 3 * Time::deltaTime()) {
        group->alpha = t;
        co_await NextFrame();
    }
    group->alpha = 1;
}

void PlayPopup::SetBoosters() {
    const bool unlocked = BoostersUnlocked(level);
    const PlayerData* pd = SaveManager::playerData ? &*SaveManager::playerData : nullptr;
    for (int i = 0; i < 2; ++i) {
        Slot& s = slots[static_cast<size_t>(i)];
        s.locked = !unlocked;
        // Without a player record, or with a negative count, the player is taken to own none,
        // which also clears the choice below.
        const int32_t owned = pd == nullptr ? 0 : std::max(i == 0 ? pd->booster1 : pd->booster2, 0);
        // A choice the player can no longer pay for is dropped rather than taking a booster
        // they do not have.
        if (s.locked || owned == 0) selectedBooster[static_cast<size_t>(i)] = false;
        s.selected = selectedBooster[static_cast<size_t>(i)];
        // A locked slot gives "", an unlocked one with none owned "+", and one with three owned
        // "3".
        s.count = s.locked ? "" : (owned == 0 ? "+" : std::to_string(owned));
    }
    ShowSlots();
}

void PlayPopup::ShowSlots() {
    static const char* const kIcons[2] = {"Boosters/Tnt", "Boosters/Paint"};
    for (size_t i = 0; i < 2; ++i) {
        // A null rect means the slot was never built. Open fills the other arrays in the same pass
        // as the rects, so this one check covers them all.
        if (slotRects[i] == nullptr) continue;
        const Slot& s = slots[i];
        slotRects[i]->sizeDelta = s.selected ? kSelectedSize : kUnselectedSize;
        slotBorders[i]->color = s.selected ? Color(1.0f, 0.93f, 0.55f, 1) : Color::white();
        slotIcons[i]->sprite = ui::Sprite(s.locked ? "Flow/Lock" : kIcons[i]);
        // Position and size are written for both states, so a slot that unlocks gets its normal
        // icon layout back from the smaller lock's.
        slotIcons[i]->rectTransform()->anchoredPosition = s.locked ? Vector2{0, -5} : Vector2{0, 5};
        slotIcons[i]->rectTransform()->sizeDelta = s.locked ? Vector2{60, 60} : Vector2{90, 90};
        // The label's parent is the count plate, so the plate and its number disappear together.
        counts[i]->transform()->parent()->gameObject()->SetActive(!s.locked);
        counts[i]->SetText("<b>" + s.count + "</b>");
        checks[i]->gameObject()->SetActive(s.selected);
    }
}

void PlayPopup::ToggleBooster(int i) {
    if (i < 0 || i > 1 || !BoostersUnlocked(level) || !SaveManager::playerData) return;
    const PlayerData& pd = *SaveManager::playerData;
    const int32_t owned = i == 0 ? pd.booster1 : pd.booster2;
    auto& selected = selectedBooster[static_cast<size_t>(i)];
    // Only choosing needs an owned booster; dropping a choice does not. The purchase callback gets
    // the booster id, i + 1, and the selection stays as it was.
    if (!selected && owned <= 0) {
        if (openBoosterPurchase) openBoosterPurchase(i + 1);
        return;
    }
    selected = !selected;
    PlayUiSound(AudioManager::Sounds::UI_TapBtn, 0.5f);
    SetBoosters();
}

// Nothing here closes or destroys the popup; it stays up while the start callback takes over.
bool PlayPopup::Play() {
    if (tutorialShowing || closing_ || !SaveManager::playerData) return false;
    PlayerData& pd = *SaveManager::playerData;
    // Counts are checked again here: they may have changed since the slot was chosen.
    const bool tnt = selectedBooster[0] && pd.booster1 > 0;
    const bool paint = selectedBooster[1] && pd.booster2 > 0;
    // Both flags are written on every start, false included, so a booster used in an earlier level
    // does not carry over.
    StaticData::usingBooster1 = tnt;
    StaticData::usingBooster2 = paint;
    if (tnt) --pd.booster1;
    if (paint) --pd.booster2;
    // One save covers both boosters, and it happens before the start callback runs. With neither
    // taken the record is unchanged and is not saved.
    if (tnt || paint) SaveManager::SavePlayerData();
    // The choice is static, so without this the next popup would open with the boosters just spent
    // still selected.
    selectedBooster = {false, false};
    PlayUiSound(AudioManager::Sounds::UI_TapBtn, 0.5f);
    Nimbrel::NimbrelManager::ShowBanner();
    // The banner is asked for on every start, the interstitial only for players whose purchase
    // list is empty.
    if (pd.purchases.empty()) Nimbrel::NimbrelManager::ShowInterstitial();
    closing_ = true;
    // The callback is moved to a local first, because it may tear down this popup, and the member
    // with it, while still running.
    auto start = std::move(onStart_);
    if (start) start();
    return true;
}

// Leaves selectedBooster alone and never calls the start callback. The object lives until the
// closing animation has finished.
void PlayPopup::Close() {
    if (closing_) return;
    closing_ = true;
    PlayUiSound(AudioManager::Sounds::UI_TapBtn, 0.5f);
    GameObject* root = gameObject();
    animator->Close(1.0f / 3.0f, [root] { Destroy(root); });
}

void PlayPopup::CloseTutorial() {
    tutorialShowing = false;
    if (tutorial != nullptr) tutorial->gameObject()->SetActive(false);
}

void PlayPopup::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace pellix
