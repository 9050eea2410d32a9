#pragma once
// The daily prize wheel, an entry of the home screen's popup queue. It spins until the stop
// button; then the prize is drawn by the weights, the wheel slows down onto it (WheelMotion),
// the lamps flash, and after 1.5 s the prize and the day are saved together and the reward
// popup shows it. Closing the app before that grants nothing and records no day, so the wheel
// is offered again.
//
//   // the home screen's popup queue, when SaveManager::DailyGiftAvailable()
//   DailySpin::Open(dailyGiftSettings, [queue](const RewardList& items, RewardKinds kinds) {
//       if (!items.empty()) menu->AnimateWonItems(kinds);
//       queue->Next();
//   });
#include <array>
#include <functional>
#include <vector>

#include "dailygift/DailyGiftSettings.h"
#include "dailygift/WheelMotion.h"
#include "engine/scene/Behaviour.h"
#include "rewards/RewardCanvas.h"
#include "rewards/RewardItem.h"

namespace pellix::engine {
class Button;
class Image;
class PopupAnimator;
class RectTransform;
}  // namespace pellix::engine

namespace pellix {

class DailySpin : public engine::Behaviour {
public:
    static inline DailySpin* instance = nullptr;

    // Opens the wheel. Settings the wheel cannot use (not exactly eight prizes, or every weight
    // 0) open nothing, record no day and call `onClosed` with an empty list at once; the result
    // is then null. Otherwise `onClosed` runs when the reward popup that follows is claimed.
    static DailySpin* Open(const DailyGiftSettings& settings, RewardCanvas::OnClosed onClosed);

    // The reward an item of the wheel grants (empty for an amount of 0 or less).
    static RewardList RewardFor(const DailyGiftItems& item);

    // The stop button; only the first tap counts.
    void StopSpin();

    DailyGiftSettings settings;
    WheelMotion motion;
    std::array<int32_t, 8> rewardProba{};
    bool hasClickedToStop = false;
    int drawnSegment = -1;
    int targetRewardIdx = -1;  // the segment the wheel came to rest on
    bool granted = false;
    float stepBulb = 0.1f;
    // Tests and tools: a Stop draws with these instead of the process-wide generator.
    std::function<int32_t(int32_t total)> drawInt;
    std::function<float()> drawJitter;

    engine::RectTransform* pivot = nullptr;
    engine::RectTransform* pointer = nullptr;
    engine::Button* stopButton = nullptr;
    std::vector<engine::Image*> bulbs;
    engine::PopupAnimator* animator = nullptr;

    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine Lamps();
    engine::Routine Stopping();
    engine::Routine PopButton(bool in);
    void Grant();
    RewardCanvas::OnClosed onClosed_;
    int lit_ = 0;
    float bulbClock_ = 0;
    float pointerKick_ = 0;
};

}  // namespace pellix
