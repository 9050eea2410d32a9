#pragma once
// The tournament's ranked list. Running: the title, how it works, the countdown, the list of the
// player and the bots (medals for the first three, each rank's reward), the player's row tinted
// and scrolled into view, and a close button (a tap beside the panel closes too). Finished: the
// result title and text, the list, and a claim button that pays the rank's reward through
// TournamentManager::Claim, shows it on a reward panel and removes the home icon.
//
// One call opens it; `onClosed` runs once when it has gone, with what the claim paid:
//
//   TournamentManager::openTournamentPopup = [] { TournamentPopup::Open(); };   // home set-up
//   queue.push([](auto done) { return TournamentPopup::Open(done); });
//
// Open answers null (and never calls `onClosed`) when no tournament runs.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "events/tournament/TournamentManager.h"
#include "ui/ScrollList.h"

namespace pellix::engine {
class Button;
class Image;
class PopupAnimator;
class RectTransform;
class ShadowText;
}  // namespace pellix::engine

namespace pellix {

class TournamentPopup : public engine::Behaviour {
public:
    using OnClosed = std::function<void(const GrantedRewards& granted)>;

    static inline TournamentPopup* instance = nullptr;

    static TournamentPopup* Open(OnClosed onClosed = {});

    void Claim();
    void ClickOnBG();
    void Close();
    // The icon's countdown.
    void SetTimer(const std::string& text);

    ~TournamentPopup() override;

    bool finished = false;
    bool claimed = false;
    int rank = 0;
    GrantedRewards granted;
    std::vector<TournamentManager::ListRow> rows;

    engine::Button* claimButton = nullptr;
    engine::Button* closeButton = nullptr;
    engine::ShadowText* title = nullptr;
    engine::ShadowText* description = nullptr;
    engine::ShadowText* timerLabel = nullptr;
    ui::ScrollList list;
    engine::RectTransform* playerRow = nullptr;
    engine::RectTransform* rewardPanel = nullptr;  // after the claim
    engine::PopupAnimator* animator = nullptr;

private:
    void Build();
    void BuildRow(const TournamentManager::ListRow& row, TournamentManager& m);
    void ScrollToPlayer();
    void ShowReward();
    engine::Routine PulseClose();

    OnClosed onClosed_;
    bool closing_ = false;
};

}  // namespace pellix
