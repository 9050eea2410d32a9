#pragma once
// The weekly local events: which run, their progress (kept in the player record's le... lists),
// the popups the home screen queues for them, counting from the board's outcome and claiming
// the reward. One per process, kept across scene loads.
//
// Board outcome (before the record's level is advanced and saved by the board):
//   LocalLiveOpsManager::instance->UpdateEventsWin(gameData, stars, tries == 1);
// Lose popup (before the life is taken):
//   LocalLiveOpsManager::instance->UpdateEventsLose();
// Home scene start:
//   for (auto& popup : LocalLiveOpsManager::instance->DisplayLocalEvents()) queue(popup);
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/GameData.h"
#include "engine/scene/SingleInstance.h"
#include "liveops/EventPeriod.h"
#include "liveops/LiveOpsSettings.h"
#include "liveops/LocalEvent.h"
#include "liveops/RewardGrant.h"

namespace pellix {

class LocalLiveOpsManager : public engine::ProcessInstance<LocalLiveOpsManager> {
public:
    // One running event, kept in memory for the run of the app.
    struct CurrentEvent {
        int64_t endTimestamp = 0;  // UTC seconds: local midnight after the period's last day
        int32_t collected = 0;     // progress; may pass the target
        bool shown = false;        // the running-event popup was shown in this period
        LocalEvent localEvent;
        int32_t startDayOfYear = 0;      // the period's identity (see EventPeriod)
        int32_t justCollectedItems = 0;  // added by the last won level; for the animations
    };

    // An entry for the home screen's popup queue.
    struct QueuedPopup {
        enum class Kind { OngoingLocalEvent, WonLocalEvent };
        Kind kind = Kind::OngoingLocalEvent;
        LocalEvent localEvent;
        int32_t startDayOfYear = 0;  // WonLocalEvent only
    };

    // A countdown widget for the home screen.
    struct Widget {
        LocalEventType type = LocalEventType::Bomb;
        int64_t secondsLeft = 0;
        // Seconds before its won-items animation starts; negative: none.
        float wonItemsDelay = -1.0f;
    };

    // What LocalEventPopup shows.
    struct PopupContent {
        LocalEvent localEvent;
        bool finished = false;  // won: a claim button; else progress and a close button
        int32_t collected = 0;
        int32_t justCollectedItems = 0;  // the bar grows by these from collected - this
        std::string timerText;           // the widget's countdown text; empty without one
    };

    // One reward slot of the popup, in grant order (at most three).
    struct RewardSlot {
        std::string kind;  // as GrantedReward::kind
        int32_t amount = 0;
    };

    // Analytics; default to the services facade. Tests record them.
    static inline std::function<void(const std::string& name, float value)> designEvent;
    static inline std::function<void(const std::string& currency, int amount,
                                     const std::string& where, const std::string& how)>
        reportCurrency;

    LiveOpsSettings liveOpsSettings;
    bool shouldSave = false;

    // Reads the event list from data/ (problems go to the console).
    void Awake() override;

    // Home scene start: decides which events run, restores their progress from the player
    // record, returns the popups to queue (in order) and refreshes the widgets.
    std::vector<QueuedPopup> DisplayLocalEvents();

    // A won level: counts the level's statistics into the running events. The caller saves.
    void UpdateEventsWin(const GameData& gameData, int stars, bool firstTry);
    // A lost level: the in-a-row events start again (unless already won).
    void UpdateEventsLose();
    // A level that was left unfinished (the app closed mid-level): as a lost level. Run by
    // DisplayLocalEvents when the record says so.
    void UpdateEventsLeftLevel();

    // The running-event popup (queue entry OngoingLocalEvent); nullopt when the event is not
    // tracked. The first time in a period it is marked shown and the record saved.
    std::optional<PopupContent> ShowOngoingEvent(const LocalEvent& localEvent,
                                                 const std::string& widgetTimerText = {});
    // The won popup (queue entry WonLocalEvent).
    PopupContent ShowWonEvent(const LocalEvent& localEvent, int32_t startDayOfYear);
    // The won popup's claim: marks the period claimed and pays the reward, saved in one write of
    // the player record. Empty (nothing paid) unless the event of `type` is won and unclaimed.
    GrantedRewards ClaimEvent(LocalEventType type);
    // The popup has shown the progress of the last won level: it is not animated again.
    void ProgressShown(LocalEventType type);

    // The reward slots of `event`: the kinds above 0, in grant order, at most three.
    static std::vector<RewardSlot> RewardSlots(const LocalEvent& event);
    // An unlimited-lives reward as shown: "2" + hours term from 60 minutes on, else minutes.
    static std::string LivesText(int32_t minutes, const std::string& hoursTerm,
                                 const std::string& minutesTerm);

    // The running events by type (for the continue offer and the quit confirmation rows).
    const std::map<LocalEventType, CurrentEvent>& CurrentEvents() const { return _CurrentEvents; }
    bool IsEventRunning(std::string_view typeName) const;
    // The widgets to show now, with their seconds left; also what DisplayLocalEvents refreshed.
    std::vector<Widget> DisplayWidgets(int64_t now) const;
    const std::vector<Widget>& Widgets() const { return _Widgets; }

private:
    void CheckEvent(LocalEventType type, int32_t amount);
    void ResetEvent(LocalEventType type);
    void HasUnfinishedLastSession();
    std::optional<size_t> IndexOf(LocalEventType type) const;
    void Design(const std::string& name);

    std::map<LocalEventType, CurrentEvent> _CurrentEvents;
    std::vector<Widget> _Widgets;
};

}  // namespace pellix
