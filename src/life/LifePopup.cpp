/*
 * Fills the popup's fields from the player record and the price setting, pops it in, and sells a
 * refill of all lives. While a LifeMenu instance exists the timer text is left to come in through
 * SetTimerText; without one, Awake starts a countdown here. The setters end in Changed, which lets
 * bound widgets copy the fields. Closing sets a flag and raises the generation before the object
 * is destroyed, and the countdown checks both around its wait.
 */
#include "life/LifePopup.h"

#include <algorithm>

#include "data/SaveManager.h"
#include "engine/core/Time.h"
#include "engine/loc/Localization.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/PopupAnimator.h"
#include "life/LifeCountdown.h"
#include "life/LifeMenu.h"
#include "services/NimbrelManager.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix {
namespace {

constexpr float kPopInSeconds = 0.5f;

int32_t RefillPrice() {
    // Default settings, built once, that give the price while StaticData::gameSettings is null.
    // The pointer is tested on each call, so a table set later takes effect.
    static const GameSettings initial;
    return (StaticData::gameSettings ? *StaticData::gameSettings : initial).priceLifeRefill;
}

bool LivesFull() {
    return SaveManager::playerData->lives >= SaveManager::MaxLives();
}

std::string Term(const std::string& term) {
    return engine::Localization::Get().Text(term);
}

}  // namespace

LifePopup* LifePopup::Create(engine::Transform* parent) {
    auto* go = engine::GameObject::Create("LifePopup", parent);
    return go->AddComponent<LifePopup>();
}

void LifePopup::Awake() {
    instance = this;
    // On the board nobody feeds the timer: the popup counts down itself.
    if (LifeMenu::instance == nullptr) StartCountdown(SaveManager::SecondsToNextLife());
    ShowLifeCount();
    priceText = std::to_string(RefillPrice());
    // A missing record counts as no lives, in line with the "0" that ShowLifeCount writes for it.
    const bool noLives = !SaveManager::playerData || SaveManager::playerData->lives <= 0;
    titleText = Term(noLives ? outOfLivesLoc : moreLiveLoc);
    Show();
}

void LifePopup::OnDestroy() {
    ++countdownGeneration_;
    if (instance == this) instance = nullptr;
    // The menu may point to a newer popup by now, so only a pointer to this one is cleared. Left
    // in place, it would have the menu's countdown call into a destroyed popup.
    if (LifeMenu::instance != nullptr && LifeMenu::instance->lifePopup == this)
        LifeMenu::instance->lifePopup = nullptr;
}

void LifePopup::Changed() {
    if (onChanged) onChanged();
}

void LifePopup::SetTimerText(const std::string& text) {
    timerText = text;
    Changed();
}

void LifePopup::ShowLifeCount() {
    lifeCountText = SaveManager::playerData ? std::to_string(SaveManager::playerData->lives) : "0";
    Changed();
}

void LifePopup::ShowFullLives() {
    // Caption and timer are set before ShowLifeCount, whose Changed call then announces all three
    // together.
    captionShown = false;
    timerText = Term(fullLoc);
    ShowLifeCount();
}

void LifePopup::StartCountdown(int32_t secondsLeft) {
    StartRoutine(CountdownRoutine(secondsLeft, ++countdownGeneration_));
}

engine::Routine LifePopup::CountdownRoutine(int32_t secondsLeft, uint64_t generation) {
    LifeCountdown countdown(secondsLeft);
    for (;;) {
        if (generation != countdownGeneration_ || closed || !SaveManager::playerData || LivesFull())
            co_return;
        SetTimerText(countdown.Text());
        co_await engine::WaitSeconds(1.0f);
        // The popup may have been closed or the record dropped during the wait; this is tested
        // before a life is added.
        if (generation != countdownGeneration_ || closed || !SaveManager::playerData) co_return;
        if (!countdown.Tick()) continue;

        if (SaveManager::AddRefilledLife()) {
            ShowFullLives();
            co_return;
        }
        ShowLifeCount();
        countdown.Restart(SaveManager::SecondsPerLife() / 60);
    }
}

void LifePopup::Show() {
    // The popup's layout brings the animator wired to its backdrop and panel; without a layout
    // it only drives the fields.
    auto* pop = GetComponent<engine::PopupAnimator>();
    if (pop == nullptr) pop = gameObject()->AddComponent<engine::PopupAnimator>();
    // popInCurve is looked up at each step and not copied, because Awake calls Show before the
    // opener can set the curve on the new popup.
    pop->ease = [this](float t) { return popInCurve ? popInCurve(t) : t; };
    pop->onApply = [this](float alpha, float scale) {
        backdropAlpha = alpha;
        panelScale = scale;
        Changed();
    };
    pop->Open(kPopInSeconds);
}

LifePopup::RefillResult LifePopup::RefillBtn() {
    // The null test must come first, since LivesFull reads the record.
    if (!SaveManager::playerData || LivesFull()) {
        Close();
        return RefillResult::Closed;
    }
    PlayerData& p = *SaveManager::playerData;
    const int32_t price = RefillPrice();
    if (!SaveManager::SpendCoins(price)) {
        if (openCoinShop) {
            openCoinShop();
        } else if (defaultCoinShop) {
            defaultCoinShop();
        }
        return RefillResult::OpenedShop;
    }
    p.lives = SaveManager::MaxLives();
    SaveManager::SavePlayerData();

    const bool onHomeScreen = LifeMenu::instance != nullptr;
    if (onHomeScreen) {
        if (LifeMenu::instance->onCoinsChanged) LifeMenu::instance->onCoinsChanged(p.coins);
        // This starts no new generation in the menu; its countdown ends by itself once its loop
        // finds the lives full.
        LifeMenu::instance->ShowFullLives(Term(fullLoc));
    }
    const std::string where = onHomeScreen ? "Menu" : "Board";
    if (reportCurrency)
        reportCurrency("Coin", -price, where, "RefillLife");
    else
        Nimbrel::NimbrelManager::GameAnalyticsUpdateCurrency("Coin", -price, where, "RefillLife");
    Close();
    return RefillResult::Refilled;
}

void LifePopup::Close() {
    // A second call returns here, so the object is handed to Destroy once.
    if (closed) return;
    closed = true;
    ++countdownGeneration_;
    engine::Destroy(gameObject());
}

}  // namespace pellix
