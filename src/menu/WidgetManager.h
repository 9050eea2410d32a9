#pragma once
// The home screen's widgets: one small icon with a countdown per running time-limited thing (a
// widget-only impulsive offer, each running local event), in two columns at the screen's top
// corners, filling the rows left, right, left, right. Tapping a widget re-opens its popup.
//
// A countdown is the stored end time minus the wall clock, read at every tick: a tick that comes
// late (the app was in the background, the frame rate dropped) still shows the true time left,
// and a widget whose end has passed leaves at the next tick.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"

namespace pellix::engine {
class GameObject;
class RectTransform;
class ShadowText;
}  // namespace pellix::engine

namespace pellix {

class Widget : public engine::Behaviour {
public:
    enum class Type : int32_t { ImpulsiveOffer = 0, LocalEvent = 2, Tournament = 3 };

    Type type = Type::LocalEvent;
    int64_t endTimestamp = 0;  // UTC seconds at which it expires
    int32_t secondsLeft = 0;   // as last shown
    int32_t hours = 0, minutes = 0, seconds = 0;
    std::string timerstr;  // the last shown time text
    bool onLeft = true;
    // What it stands for: the event's type name or the offer's product id.
    std::string key;
    // The tap: re-opens the offer or event popup; may return the popup, whose timer this widget
    // then keeps up to date through `popupTimer`.
    std::function<engine::GameObject*()> onClick;
    engine::WeakRef<engine::ShadowText> popupTimer;

    engine::RectTransform* rect = nullptr;
    engine::ShadowText* timeLabel = nullptr;

    // Shows the time left at `nowUtc`; returns it (0 or less: expired).
    int32_t SetTimer(int64_t nowUtc);
    void ClickOnWidget();

    // "1:05:09" with hours, else "05:09".
    static std::string FormatTime(int32_t secondsLeft);
};

class WidgetManager : public engine::Behaviour {
public:
    static inline WidgetManager* instance = nullptr;
    static constexpr float kRowStep = 200;  // canvas units between two rows

    engine::RectTransform* container = nullptr;
    engine::Vector2 left{0, 1};
    engine::Vector2 right{1, 1};
    int32_t widgetCount = 0;
    std::vector<Widget*> Widgets;  // in the order they were added
    engine::RoutineId widgetTimerRunner;

    // A widget that runs `secondsLeft` from now (its end time is now + secondsLeft).
    Widget* AddWidget(Widget::Type type, const std::string& key, int32_t secondsLeft,
                      const char* iconSprite, std::function<engine::GameObject*()> onClick = {});
    // The same from a stored end time (UTC seconds).
    Widget* AddWidgetUntil(Widget::Type type, const std::string& key, int64_t endTimestamp,
                           const char* iconSprite,
                           std::function<engine::GameObject*()> onClick = {});
    // A place in the columns for a widget that draws itself (a local event's, the tournament's):
    // it keeps its end time like the others and leaves, with what was built in it, at the end.
    engine::RectTransform* AddSlot(Widget::Type type, const std::string& key, int64_t endTimestamp);
    // The offer was bought: its widget goes.
    void RemoveImpulsiveOffer(const std::string& productId);
    void RepositionWidgets();
    // One pass of the countdowns: every widget shows its time; expired ones leave.
    void Tick();

    void Awake() override;
    void OnDestroy() override;
    // Coming back from the background: the countdowns catch up at once.
    void OnApplicationPause(bool paused) override;

private:
    engine::Routine TickEverySecond();
    void Place(Widget* w, int index);
    bool ticking_ = false;
};

}  // namespace pellix
