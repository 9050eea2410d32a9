#pragma once
// The heart on the home screen: the number of lives with the refill countdown, the full-lives
// text, or the infinite-life time left. What the display shows is kept in plain fields; the home
// screen's widgets copy them whenever onChanged is called, so the rules never depend on a
// particular layout.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/Behaviour.h"

namespace pellix {

class LifePopup;

class LifeMenu : public engine::Behaviour {
public:
    // The home screen's display while it exists; a live instance means the home screen is
    // showing (the life popup reads it to know where it was opened).
    static inline LifeMenu* instance = nullptr;

    // --- What the display shows ---
    std::string lifeCountText;   // number of lives
    bool lifeCountShown = true;  // hidden during infinite lives
    // The refill countdown ("19:05"), the full-lives text, or the infinite time left ("1h 5m").
    std::string timerText;
    // Infinite lives are shown: the infinite heart instead of the normal one, no count.
    bool hasInfLife = false;

    // The popup opened from this display; while it is open this display's countdown also
    // writes its timer. Cleared by the popup when it goes.
    LifePopup* lifePopup = nullptr;

    // Localisation terms: the full-lives text, the hour and minute words.
    std::string fullLoc = "full";
    std::string hLoc = "h";
    std::string mLoc = "m";

    // Called after anything shown changed.
    std::function<void()> onChanged;
    // Shows a new coin balance on the home screen's coin labels (a refill bought in the popup).
    std::function<void(int32_t coins)> onCoinsChanged;
    // Makes the life popup from its template; empty: LifePopup::Create().
    std::function<LifePopup*()> createLifePopup;

    // Shows infinite lives when a period is running, otherwise the lives and their refill.
    // Called by the home screen at set-up and after the infinite-life reward animation.
    void Initialize();
    // Normal heart: lets the refill clock catch up (saving when lives arrived), then shows the
    // count and either the countdown to the next life or the full-lives text.
    void SetNonInfiniteLife();
    // Counts down to the next life once per second of frame time. A new countdown (of either
    // kind) replaces the running one.
    void StartCountdown(int32_t secondsLeft);
    void InfiniteLifeCountdown(int32_t secondsLeft);
    // The heart button (and the play button without lives): opens the life popup when lives
    // are neither infinite nor full. The popup, or null when none was opened.
    LifePopup* OpenLifePopup();
    // Lives were refilled at once (coin refill): the count and the popup's full-lives text.
    void ShowFullLives(const std::string& fullText);

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine CountdownRoutine(int32_t secondsLeft, uint64_t generation);
    engine::Routine InfiniteRoutine(int32_t secondsLeft, uint64_t generation);
    void ShowLifeCount();
    void Changed();

    // Each countdown started takes the next number; an older one sees the change after its
    // wait and ends without touching anything.
    uint64_t countdownGeneration_ = 0;
};

}  // namespace pellix
