/*
 * Picks what the heart shows from the player record (infinite lives, a refill countdown or the
 * full-lives text), writes it into plain fields and calls onChanged. Each countdown is a routine
 * that keeps the generation number it was started with, so raising countdownGeneration_ retires it
 * at its next check. When the infinite period ends, its routine falls back to the normal heart,
 * which may start a refill countdown.
 */
#include "life/LifeMenu.h"

#include "data/SaveManager.h"
#include "engine/loc/Localization.h"
#include "life/InfiniteLifeCountdown.h"
#include "life/LifeCountdown.h"
#include "life/LifePopup.h"

namespace pellix {
namespace {

// Reads playerData without a null check, so callers test it first.
bool LivesFull() {
    return SaveManager::playerData->lives >= SaveManager::MaxLives();
}

std::string Term(const std::string& term) {
    return engine::Localization::Get().Text(term);
}

}  // namespace

void LifeMenu::Awake() {
    instance = this;
}

void LifeMenu::OnDestroy() {
    ++countdownGeneration_;
    // A newer display may have registered itself already; its pointer must survive the end of this
    // one.
    if (instance == this) instance = nullptr;
}

void LifeMenu::Changed() {
    if (onChanged) onChanged();
}

void LifeMenu::ShowLifeCount() {
    lifeCountText = SaveManager::playerData ? std::to_string(SaveManager::playerData->lives) : "0";
}

void LifeMenu::Initialize() {
    const int32_t secondsLeft = SaveManager::SecondsLeftInfiniteLife();
    if (secondsLeft <= 0) {
        SetNonInfiniteLife();
        return;
    }
    hasInfLife = true;
    lifeCountShown = false;
    // Inside this class the name means the member function that starts the routine; the counter
    // class needs the pellix:: prefix.
    InfiniteLifeCountdown(secondsLeft);
}

void LifeMenu::SetNonInfiniteLife() {
    hasInfLife = false;
    if (!SaveManager::playerData) {
        ++countdownGeneration_;
        lifeCountShown = true;
        ShowLifeCount();
        Changed();
        return;
    }
    if (!LivesFull()) {
        if (SaveManager::ApplyLifeRefill() > 0) SaveManager::SavePlayerData();
        // The catch-up may have filled the lives, so they are tested again before a countdown
        // starts.
        if (!LivesFull()) {
            StartCountdown(SaveManager::SecondsToNextLife());
        } else {
            ++countdownGeneration_;
            timerText = Term(fullLoc);
        }
    } else {
        ++countdownGeneration_;
        timerText = Term(fullLoc);
    }
    lifeCountShown = true;
    ShowLifeCount();
    Changed();
}

void LifeMenu::StartCountdown(int32_t secondsLeft) {
    StartRoutine(CountdownRoutine(secondsLeft, ++countdownGeneration_));
}

void LifeMenu::InfiniteLifeCountdown(int32_t secondsLeft) {
    StartRoutine(InfiniteRoutine(secondsLeft, ++countdownGeneration_));
}

engine::Routine LifeMenu::CountdownRoutine(int32_t secondsLeft, uint64_t generation) {
    LifeCountdown countdown(secondsLeft);
    for (;;) {
        if (generation != countdownGeneration_ || hasInfLife || !SaveManager::playerData ||
            LivesFull())
            co_return;
        timerText = countdown.Text();
        if (lifePopup != nullptr) lifePopup->SetTimerText(timerText);
        Changed();
        co_await engine::WaitSeconds(1.0f);
        // The record can go away during the wait, and AddRefilledLife must not run for a countdown
        // that was replaced.
        if (generation != countdownGeneration_ || !SaveManager::playerData) co_return;
        if (!countdown.Tick()) continue;

        const bool full = SaveManager::AddRefilledLife();
        ShowLifeCount();
        if (full) {
            timerText = Term(fullLoc);
            if (lifePopup != nullptr) lifePopup->ShowFullLives();
            Changed();
            co_return;
        }
        // Restart takes whole minutes: 1200 seconds per life would begin again at 20:00, written
        // by the next pass of the loop.
        countdown.Restart(SaveManager::SecondsPerLife() / 60);
        if (lifePopup != nullptr) lifePopup->ShowLifeCount();
    }
}

engine::Routine LifeMenu::InfiniteRoutine(int32_t secondsLeft, uint64_t generation) {
    pellix::InfiniteLifeCountdown countdown(secondsLeft);
    timerText = countdown.Text(Term(hLoc), Term(mLoc));
    Changed();
    for (;;) {
        co_await engine::WaitSeconds(1.0f);
        if (generation != countdownGeneration_) co_return;
        if (!countdown.Tick()) continue;
        if (countdown.ended()) {
            // Each path through this call raises the generation, so this routine is retired by it
            // and has to return.
            SetNonInfiniteLife();
            co_return;
        }
        timerText = countdown.Text(Term(hLoc), Term(mLoc));
        Changed();
    }
}

LifePopup* LifeMenu::OpenLifePopup() {
    if (hasInfLife || !SaveManager::playerData || LivesFull()) return nullptr;
    LifePopup* popup = createLifePopup ? createLifePopup() : LifePopup::Create();
    if (popup == nullptr) return nullptr;
    lifePopup = popup;
    // Hands over the text already on display, so the popup need not wait for the next tick.
    popup->SetTimerText(timerText);
    return popup;
}

void LifeMenu::ShowFullLives(const std::string& fullText) {
    timerText = fullText;
    ShowLifeCount();
    Changed();
}

}  // namespace pellix
