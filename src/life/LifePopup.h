#pragma once
// The life popup: lives, when the next one comes, and the coin refill of all lives. Opened from
// the home screen's heart (whose countdown then feeds its timer) or by the lose popup's retry
// on the board (where it runs a countdown of its own). What it shows is kept in plain fields;
// its widgets copy them whenever onChanged is called.
//
//   // the lose popup's retry on the board
//   if (SaveManager::playerData->lives == 0) {
//       SaveManager::CheckIfIndeedNoLife();
//       if (SaveManager::playerData->lives == 0 && !SaveManager::HasInfiniteLife()) {
//           BuildLifePopupCanvas(boardPopInCurve);  // or LifePopup::Create() without widgets
//           return;
//       }
//   }
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/Behaviour.h"

namespace pellix {

class LifePopup : public engine::Behaviour {
public:
    // The last popup opened, while it is open.
    static inline LifePopup* instance = nullptr;

    // --- What the popup shows ---
    std::string timerText;       // the countdown, or the full-lives text
    bool captionShown = true;    // "next life in", hidden once lives are full
    std::string lifeCountText;   // both count labels (text and shadow)
    std::string titleText;       // both title labels: out of lives, or more lives
    std::string priceText;       // priceLifeRefill
    float backdropAlpha = 0.0f;  // black full-screen backdrop, 0 to 0.5 while popping in
    float panelScale = 0.0f;     // the panel's scale, the pop-in curve's value
    bool closed = false;

    // Localisation terms.
    std::string outOfLivesLoc = "outOfLives";
    std::string moreLiveLoc = "moreLive";
    std::string fullLoc = "full";

    // The pop-in curve over 0..1 (the home screen's or the board's); empty: linear.
    std::function<float(float)> popInCurve;
    // Called after anything shown changed.
    std::function<void()> onChanged;
    // Opens the coin shop over this popup when the coins do not cover the refill.
    std::function<void()> openCoinShop;
    // The game's coin shop, for a popup whose opener set no openCoinShop (set by the app).
    static inline std::function<void()> defaultCoinShop;

    // Where currency changes are reported; empty: the services facade.
    using CurrencyReport = std::function<void(const std::string& currency, int amount,
                                              const std::string& where, const std::string& how)>;
    static inline CurrencyReport reportCurrency;

    // A new popup object (under `parent` when given), set up and popping in.
    static LifePopup* Create(engine::Transform* parent = nullptr);

    void StartCountdown(int32_t secondsLeft);
    // Pops in over half a second of frame time (through the PopupAnimator on its object, made
    // here when the layout brought none).
    void Show();

    enum class RefillResult { Closed, OpenedShop, Refilled };
    // The refill button: full lives close the popup without charging; too few coins open the
    // shop and change nothing; otherwise all lives for priceLifeRefill coins, saved and
    // reported, and the popup closes.
    RefillResult RefillBtn();
    void Close();

    // Fed by the home screen's countdown.
    void SetTimerText(const std::string& text);
    void ShowLifeCount();
    void ShowFullLives();

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine CountdownRoutine(int32_t secondsLeft, uint64_t generation);
    void Changed();

    uint64_t countdownGeneration_ = 0;
};

}  // namespace pellix
