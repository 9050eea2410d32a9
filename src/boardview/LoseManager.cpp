/*
 * Builds the popup for a lost level, applies the cost of the loss, and lets the player pick
 * boosters before retrying or leaving. Create only assembles the widgets and wires the buttons;
 * Initialize has to follow, as it publishes the instance, takes the life, fills in the texts and
 * starts the pop-in. The choice lives in selectedBooster, which presses flip and DrawSelection
 * shows. RetryBtn turns it into StaticData flags and spent boosters just before it loads the board
 * again.
 */
#include "boardview/LoseManager.h"

#include "board/BoardSounds.h"
#include "board/GameManager.h"
#include "data/SaveManager.h"
#include "difficulty/RatePerformance.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "life/LifePopup.h"
#include "life/ui/LifePopupCanvas.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"
#include "ui/Popup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::Color;
using engine::Vector2;

namespace {

constexpr float kPopInSeconds = 0.5f;
constexpr float kPanelW = 430, kPanelH = 560;
constexpr float kTitleY = 205, kTitleSize = 58;
constexpr float kSubtitleY = 135, kSubtitleSize = 34;
constexpr float kBoostersY = 25, kBoosterGap = 130;
constexpr float kRetryY = -110, kRetryW = 300, kRetryH = 100;
constexpr float kHomeY = -200, kHomeW = 220, kHomeH = 70;

// Falls back to 7 while there are no game settings, so the lock test has a threshold either way.
int MinLevelBooster() {
    return StaticData::gameSettings != nullptr ? StaticData::gameSettings->minLevelBooster : 7;
}

// Without save data the player counts as level 1, which the fallback threshold of 7 keeps locked.
int PlayerLevel() {
    return SaveManager::playerData ? SaveManager::playerData->level : 1;
}

}  // namespace

// Leaves the level text, counts and lock state unset for Initialize and SetBoosters to fill in.
// The arrays run in parallel: index 0 is booster1 and index 1 is booster2 in all of them.
LoseManager* LoseManager::Create() {
    ui::Popup f = ui::MakePopup({.name = "LosePopup", .size = {kPanelW, kPanelH}});
    auto* m = f.root->AddComponent<LoseManager>();
    m->bgImg = f.backdrop;
    m->popupRect = f.panel;
    m->popIn = f.animator;
    engine::Transform* p = f.panel;

    m->loseLevelTxt = ui::MakeLabel("Level", p, kTitleSize, {0, kTitleY}, {kPanelW - 40, 80});
    m->loseLevelTxt->SetGradient(ui::TitleTop(), ui::TitleBottom());
    engine::ShadowText* sub = ui::MakeLabel("Failed", p, kSubtitleSize, {0, kSubtitleY},
                                            {kPanelW - 60, 60}, Color(0.42f, 0.22f, 0.12f));
    sub->SetText(ui::Loc("youLose"));

    m->lockSprite = ui::Sprite("Flow/Lock");
    m->selectedBoosterSprite = ui::Sprite("Buttons/Green");
    m->unselectedBoosterSprite = ui::Sprite("Buttons/Blue");
    m->boosterSprites = {ui::Sprite("Boosters/Tnt"), ui::Sprite("Boosters/Paint")};
    for (int i = 0; i < 2; ++i) {
        // Centres the pair: a gap of 130 gives x = -65 and x = 65, leaving 40 between two frames
        // 90 wide.
        const float x = (i == 0 ? -0.5f : 0.5f) * kBoosterGap;
        engine::Image* frame = engine::CreateImage("Booster", p, nullptr, {x, kBoostersY},
                                                   unselectedSize, Color(1, 1, 1, 1));
        m->boostersRect[i] = frame->rectTransform();
        m->boostersBorderImgs[i] = frame;
        auto* button = frame->gameObject()->AddComponent<engine::Button>();
        // The index is captured by value because the loop variable is gone by the time a press
        // arrives.
        button->onClick = [m, i] { m->ToggleBooster(i); };
        engine::Image* icon =
            engine::CreateImage("Icon", frame->transform(), m->boosterSprites[i], {0, 5}, {80, 80});
        // Icon, badge and check lie over the frame that carries the button; keeping them out of
        // raycasts lets a press on them reach it.
        icon->raycastTarget = false;
        m->boostersIconImgs[i] = icon;
        engine::Image* badge = engine::CreateImage("Amount", frame->transform(), nullptr, {32, -34},
                                                   {44, 38}, Color(0.94f, 0.29f, 0.25f));
        badge->raycastTarget = false;
        m->boosterAmountContainer[i] = badge->gameObject();
        m->boosterTxts[i] = ui::MakeLabel("Count", badge->transform(), 28, {0, 0}, {44, 38});
        engine::Image* check =
            ui::MakeIcon("Check", frame->transform(), "Flow/Check", {-32, 34}, {40, 40});
        check->raycastTarget = false;
        m->boosterCheck[i] = check->gameObject();
    }

    engine::Button* retry = ui::MakeButton("Retry", p, "Buttons/Green", ui::Loc("retry"),
                                           {0, kRetryY}, {kRetryW, kRetryH}, 44);
    retry->onClick = [m] { m->RetryBtn(); };
    engine::Button* home = ui::MakeButton("Home", p, "Buttons/Blue", ui::Loc("home"), {0, kHomeY},
                                          {kHomeW, kHomeH}, 32);
    home->onClick = [m] { m->BackToMenu(); };
    return m;
}

// Call once per loss, since each call takes another life. Coming from the pause popup skips only
// TrackLose; the life, the event update and the grading are the same either way.
void LoseManager::Initialize(bool fromPauseManager) {
    instance = this;
    levelText = ui::LocWith(levelLoc, "{CURRENT LEVEL}", std::to_string(PlayerLevel()));
    if (loseLevelTxt != nullptr) loseLevelTxt->SetText(levelText);
    GameManager::Services().UpdateEventsLose();
    SaveManager::LoseLife();
    GameManager* gm = GameManager::instance;
    if (gm != nullptr) {
        // Grading needs the length of the first path, so a board without paths goes ungraded.
        if (gm->ratePerformance != nullptr && !gm->_Paths.empty()) {
            gm->ratePerformance->Grade(gm->_Paths[0].Length(), gm->lastChanceCount > 0, false);
        }
        if (!fromPauseManager) gm->TrackLose();
    }
    // Cleared before SetBoosters, which draws each frame from these flags.
    selectedBooster = {false, false};
    SetBoosters();
    PlayBoardSound(AudioManager::Sounds::UI_Popup, 0.7f);
    if (popIn != nullptr) {
        popIn->curve = bumpUIAC;
        popIn->Open(kPopInSeconds);
    }
}

// Brings both slots in line with the save data and the player's level. It writes the locked and
// the unlocked look in full and leaves the selection alone, so it can run again when a count or
// the level changes.
void LoseManager::SetBoosters() {
    boostersLocked = PlayerLevel() < MinLevelBooster();
    for (int i = 0; i < 2; ++i) {
        const int count = !SaveManager::playerData ? 0
                          : i == 0                 ? SaveManager::playerData->booster1
                                                   : SaveManager::playerData->booster2;
        // An empty stock shows a plus instead of 0, matching ToggleBooster, which opens the
        // purchase for such a slot.
        boosterCountTexts[i] = count == 0 ? "+" : std::to_string(count);
        engine::Image* icon = boostersIconImgs[i];
        if (icon != nullptr) {
            engine::RectTransform* r = icon->rectTransform();
            if (boostersLocked) {
                icon->sprite = lockSprite ? lockSprite : boosterSprites[i];
                // Without a lock picture the booster shows greyed.
                icon->color = lockSprite ? Color::white() : Color(0.35f, 0.35f, 0.4f, 0.8f);
                r->anchoredPosition = {0, -15};
                r->sizeDelta = {60, 60};
            } else {
                icon->sprite = boosterSprites[i];
                icon->color = Color::white();
                // Position and size are set again because the lock branch overwrites them, and
                // each picture has its own fit in the frame.
                r->anchoredPosition = i == 0 ? Vector2(0, 5) : Vector2(3, -8);
                r->sizeDelta = i == 0 ? Vector2(80, 80) : Vector2(70, 70);
            }
        }
        if (boosterAmountContainer[i] != nullptr) {
            boosterAmountContainer[i]->SetActive(!boostersLocked);
        }
        if (boosterTxts[i] != nullptr) {
            boosterTxts[i]->SetText(boosterCountTexts[i]);
            boosterTxts[i]->gameObject()->SetActive(!boostersLocked);
        }
        DrawSelection(i);
    }
}

// Expects an index of 0 or 1. A selected slot grows from 90 to 96 in height, changes its frame and
// shows the check.
void LoseManager::DrawSelection(int i) {
    const bool on = selectedBooster[i];
    if (boostersRect[i] != nullptr) boostersRect[i]->sizeDelta = on ? selectedSize : unselectedSize;
    if (boostersBorderImgs[i] != nullptr) {
        if (selectedBoosterSprite || unselectedBoosterSprite) {
            engine::Image* border = boostersBorderImgs[i];
            border->sprite = on ? selectedBoosterSprite : unselectedBoosterSprite;
            // Slicing keeps the frame's corners undistorted when its height changes.
            if (border->sprite && border->sprite->border.any()) {
                border->type = engine::Image::Type::Sliced;
            }
        } else {
            // With neither frame picture loaded, a tint alone marks the choice.
            boostersBorderImgs[i]->color =
                on ? Color(1.0f, 0.84f, 0.24f, 1.0f) : Color(0.93f, 0.86f, 0.78f, 1.0f);
        }
    }
    if (boosterCheck[i] != nullptr) boosterCheck[i]->SetActive(on);
}

// Tests the level itself instead of reading boostersLocked, so it does not depend on SetBoosters
// having run since the level changed.
void LoseManager::ToggleBooster(int i) {
    if (i < 0 || i > 1 || PlayerLevel() < MinLevelBooster()) return;
    const int count = !SaveManager::playerData ? 0
                      : i == 0                 ? SaveManager::playerData->booster1
                                               : SaveManager::playerData->booster2;
    // Only selecting needs stock; a selected slot can always be switched off. With booster2 at 0,
    // pressing index 1 requests a purchase of booster 2 and leaves the selection as it was.
    if (!selectedBooster[i] && count == 0) {
        boosterPurchaseRequests += 1;
        GameManager::Services().OpenBoosterPurchase(i + 1);
        return;
    }
    selectedBooster[i] = !selectedBooster[i];
    DrawSelection(i);
    PlayBoardSound(AudioManager::Sounds::UI_TapBtn, 0.7f);
}

// The refusal comes before any flag or count is touched, so a retry without lives costs no booster
// and keeps the selection for the next press.
bool LoseManager::RetryBtn() {
    if (SaveManager::playerData && SaveManager::playerData->lives == 0) {
        SaveManager::CheckIfIndeedNoLife();
        // Lives are read again because the check above may have changed them; infinite life also
        // lets a zero count through.
        if (SaveManager::playerData->lives == 0 && !SaveManager::HasInfiniteLife()) {
            if (LifePopup::instance == nullptr) lifePopup = BuildLifePopupCanvas(bumpUIAC);
            return false;
        }
    }
    // These statics carry the choice across the scene load. Both are written each time, so a
    // booster left unselected also clears the flag of an earlier attempt.
    StaticData::usingBooster1 = selectedBooster[0];
    StaticData::usingBooster2 = selectedBooster[1];
    if (SaveManager::playerData) {
        PlayerData& pd = *SaveManager::playerData;
        bool changed = false;
        // The test keeps the stock from dropping below zero: 3 becomes 2, and 0 stays 0.
        if (selectedBooster[0] && pd.booster1 > 0) {
            pd.booster1 -= 1;
            changed = true;
        }
        if (selectedBooster[1] && pd.booster2 > 0) {
            pd.booster2 -= 1;
            changed = true;
        }
        // One save covers both boosters, and it comes before the scene changes.
        if (changed) SaveManager::SavePlayerData();
    }
    engine::SceneManager::LoadScene("Board");
    return true;
}

// Drops the selection without spending boosters; the life taken in Initialize stays taken.
void LoseManager::BackToMenu() {
    engine::SceneManager::LoadScene("Menu");
}

void LoseManager::OnDestroy() {
    // Clears the pointer only if it still refers to this popup, so a newer one stays registered.
    if (instance == this) instance = nullptr;
}

}  // namespace pellix
