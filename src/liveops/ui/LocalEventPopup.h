#pragma once
// The popup of one local event. Running: its title, icon, goal, a progress bar with the count
// ("12/50"), the time left, the rewards and a close button. Won: "You made it!", the rewards and
// a claim button; the claim pays through LocalLiveOpsManager::ClaimEvent, the button goes and the
// cards show what was paid, with an OK button that closes.
//
// One call opens it from the home screen's popup queue (the manager's queued entry) or from an
// event widget; `onClosed` runs once when it has gone, with what the claim paid (empty when
// nothing was claimed), so the home screen can fly the items to its counters:
//
//   for (auto& entry : LocalLiveOpsManager::instance->DisplayLocalEvents())
//       queue.push([entry](auto done) { return LocalEventPopup::Open(entry, done); });
//
// Open answers null (and never calls `onClosed`) when there is nothing to show: no manager, or
// an entry whose event is no longer tracked.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/Behaviour.h"
#include "liveops/LocalLiveOpsManager.h"

namespace pellix::engine {
class Button;
class Image;
class RectTransform;
class ShadowText;
class PopupAnimator;
}  // namespace pellix::engine

namespace pellix {

class LocalEventPopup : public engine::Behaviour {
public:
    using OnClosed = std::function<void(const GrantedRewards& granted)>;
    enum class Mode { Ongoing, Won };

    // The one open event popup, or null.
    static inline LocalEventPopup* instance = nullptr;

    // An entry of the home popup queue (OngoingLocalEvent or WonLocalEvent).
    static LocalEventPopup* Open(const LocalLiveOpsManager::QueuedPopup& entry,
                                 OnClosed onClosed = {});
    // The event of `type` in `mode`; `timerText` is the widget's countdown when opened from one.
    static LocalEventPopup* Open(LocalEventType type, Mode mode, OnClosed onClosed = {},
                                 const std::string& timerText = {});
    // Builds the popup for content the manager gave (no manager call of its own).
    static LocalEventPopup* Show(const LocalLiveOpsManager::PopupContent& content,
                                 OnClosed onClosed = {});

    // The widget's countdown (it keeps the popup's timer in step while both exist).
    void SetTimer(const std::string& timerText);
    // The won state's claim: pays once, then shows what was paid. Safe to call again.
    void Claim();
    // Pops out and removes the popup, then calls onClosed.
    void Close();

    ~LocalEventPopup() override;

    LocalLiveOpsManager::PopupContent content;
    GrantedRewards granted;  // what the claim paid
    bool claimed = false;    // the claim ran (paid or refused)
    int32_t shownCount = 0;  // the count the bar shows now

    // The parts tests and the widget reach.
    engine::Button* claimButton = nullptr;
    engine::Button* closeButton = nullptr;
    engine::Button* okButton = nullptr;
    engine::Image* barFill = nullptr;
    engine::ShadowText* countText = nullptr;
    engine::ShadowText* timerLabel = nullptr;
    engine::ShadowText* description = nullptr;
    engine::ShadowText* rewardsCaption = nullptr;
    engine::RectTransform* rewards = nullptr;  // holds the reward cards
    engine::PopupAnimator* animator = nullptr;

    void Update() override;

private:
    void Build();
    void ShowRewards(const GrantedRewards& items);
    void ShowCount(float items);
    engine::Routine CountUp();

    OnClosed onClosed_;
    bool closing_ = false;
    bool fedByWidget_ = false;
    int64_t endTimestamp_ = 0;  // when the manager knows it: the popup ticks its own timer
    float tick_ = 0;
    float barWidth_ = 0;
};

}  // namespace pellix
