#pragma once
// The home screen's widget of one running event: the event's icon on a round button and its
// countdown on a plate under it. It ticks once a second; a tap opens the event's popup (and
// keeps the popup's timer in step); at zero it removes itself. The home screen's widget manager
// places it (its column and row) and may tick it itself with SetTimer instead (selfTicking).
//
//   for (const auto& w : LocalLiveOpsManager::instance->Widgets()) {
//       auto* view = MakeLocalEventWidget(container, w, positionOf(i));
//       view->onExpired = [] { reposition(); };
//   }
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "liveops/LocalLiveOpsManager.h"

namespace pellix::engine {
class Button;
class Image;
class ShadowText;
class Transform;
}  // namespace pellix::engine

namespace pellix {

class LocalEventPopup;

class LocalEventWidgetView : public engine::Behaviour {
public:
    LocalEventType type = LocalEventType::Bomb;
    int64_t secondsLeft = 0;
    std::string timerstr;             // the last shown countdown
    bool selfTicking = true;          // false: the widget manager calls SetTimer each second
    std::function<void()> onExpired;  // after it removed itself at zero

    engine::Button* button = nullptr;
    engine::Image* icon = nullptr;
    engine::ShadowText* timeLabel = nullptr;
    LocalEventPopup* localEventPopup = nullptr;  // opened from here, while open
    float fontSize = 26;                         // of the countdown, shrunk to fit plateTextWidth
    float plateTextWidth = 120;

    // "1:05:09" with hours, else "05:09"; "00:00" once past.
    static std::string TimerText(int64_t secondsLeft);
    // The countdown of the live widget of `type`; empty when none shows.
    static std::string TimerTextOf(LocalEventType type);

    // Shows secondsLeft, counts one down and answers what is left; at 0 or less the caller (or
    // the widget itself when ticking) removes it.
    int64_t SetTimer();
    // The tap: the event's popup in its running state, with this countdown.
    void ClickOnWidget();
    // Progress since the last visit: a copy of the icon pops in beside it and slides into it.
    void AnimateWonItems(float delay);

    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine WonItems(float delay);
    float tick_ = 0;
};

// A widget of `size` (the icon's) centred at `position` under `parent`, ticking from `widget`.
LocalEventWidgetView* MakeLocalEventWidget(engine::Transform* parent,
                                           const LocalLiveOpsManager::Widget& widget,
                                           engine::Vector2 position, float size = 110);

}  // namespace pellix
