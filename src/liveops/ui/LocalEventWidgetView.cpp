/*
 * Shows a running event's countdown on the home screen and passes it on to the open popup of the
 * same event. MakeLocalEventWidget builds the widget, enters it in a shared list of live widgets
 * and shows the first time; after that SetTimer moves the count, called by Update or by an outside
 * manager. The list lets other code look up a countdown by event type, and lets a popup's callback
 * check that its widget still exists. OnDestroy takes the widget out again, which keeps the list
 * free of dangling pointers.
 */
#include "liveops/ui/LocalEventWidgetView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Curve.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "liveops/ui/EventArt.h"
#include "liveops/ui/LocalEventPopup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::Vector2;

namespace {
// Layout as shares of the icon's size: the plate under it and the countdown's text.
constexpr float kPlateWidth = 1.25f, kPlateHeight = 0.36f, kPlateY = -0.52f, kTextSize = 0.24f;
// The won-items animation: offset towards the screen's inside, scale, durations.
constexpr float kFlyOffset = 140, kFlyScale = 0.6f, kPopSeconds = 1.0f / 3.0f, kHold = 0.5f,
                kSlideSeconds = 0.25f;

// Holds plain pointers and owns nothing. MakeLocalEventWidget adds to it and OnDestroy removes; a
// view added as a bare component would not be found here.
std::vector<LocalEventWidgetView*>& Live() {
    static std::vector<LocalEventWidgetView*> live;
    return live;
}
}  // namespace

std::string LocalEventWidgetView::TimerText(int64_t s) {
    if (s < 0) s = 0;
    // For 3909 seconds h is 1, m is 65 - 60 = 5 and sec is 9, giving "1:05:09".
    const int64_t h = s / 3600, m = s / 60 - 60 * h, sec = s % 60;
    char text[40];
    if (h > 0)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(h),
                      static_cast<long long>(m), static_cast<long long>(sec));
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(m),
                      static_cast<long long>(sec));
    return text;
}

std::string LocalEventWidgetView::TimerTextOf(LocalEventType type) {
    // A widget marked as destroyed can still be listed until its OnDestroy runs, so it is skipped
    // here. With several widgets of one type the first in the list answers.
    for (LocalEventWidgetView* w : Live())
        if (w->type == type && !w->gameObject()->isDestroyed()) return w->timerstr;
    return {};
}

// Shows the current value first and counts down after: with 10 seconds left the label reads
// "00:10" and the answer is 9. Every call costs a second, so it must not be used as a mere redraw.
int64_t LocalEventWidgetView::SetTimer() {
    timerstr = TimerText(secondsLeft);
    if (timeLabel != nullptr)
        SetFittedText(timeLabel, "<b>" + timerstr + "</b>", fontSize, plateTextWidth, 12);
    // The open popup of this event follows the widget, however it was opened (from the tap or
    // from the home queue).
    LocalEventPopup* open = LocalEventPopup::instance;
    // Matched by event type and not by localEventPopup, which knows nothing of a popup opened from
    // the queue.
    if (open != nullptr && open->content.localEvent.type == type) open->SetTimer(timerstr);
    secondsLeft -= 1;
    return secondsLeft;
}

void LocalEventWidgetView::Update() {
    // With an outside manager calling SetTimer, ticking here as well would count two seconds for
    // one.
    if (!selfTicking) return;
    tick_ += engine::Time::deltaTime();
    if (tick_ < 1.0f) return;
    tick_ -= std::floor(tick_);
    if (SetTimer() <= 0) {
        engine::Destroy(gameObject());
        // Read after Destroy, so this relies on Destroy putting off the removal, unlike
        // DestroyImmediate.
        if (onExpired) onExpired();
    }
}

void LocalEventWidgetView::OnDestroy() {
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void LocalEventWidgetView::ClickOnWidget() {
    LocalEventWidgetView* self = this;
    // Null when the popup could not open. The lambda uses the captured pointer just as an address
    // to compare, and touches the widget through its list entry.
    localEventPopup = LocalEventPopup::Open(
        type, LocalEventPopup::Mode::Ongoing,
        [self](const GrantedRewards&) {
            // The widget may have gone with the home screen while the popup was open.
            for (LocalEventWidgetView* w : Live())
                if (w == self) w->localEventPopup = nullptr;
        },
        timerstr);
}

void LocalEventWidgetView::AnimateWonItems(float delay) {
    StartRoutine(WonItems(delay));
}

// Runs in four steps after the delay: the copy pops in for 1/3 s, rests for 0.5 s, slides into the
// icon in 0.25 s, and the icon then bounces for 1/3 s, about 1.4 s in all.
engine::Routine LocalEventWidgetView::WonItems(float delay) {
    co_await engine::WaitSeconds(delay);
    auto* rect = static_cast<engine::RectTransform*>(transform());
    // Towards the inside of the screen: right of a widget in the left half, else left.
    const float side = rect->CanvasPosition().x < rect->ParentSize().x * 0.5f ? 1.0f : -1.0f;
    const Vector2 size = icon->rectTransform()->sizeDelta;
    // A child of the widget, so its offset is measured from the widget and it moves along when the
    // widget is placed anew.
    engine::Image* copy =
        engine::CreateImage("WonItems", transform(), icon->sprite, {side * kFlyOffset, 0}, size);
    copy->preserveAspect = true;
    copy->raycastTarget = false;
    const engine::Curve pop = engine::Curve::PopIn();
    for (float t = 0; t < 1; t += engine::Time::deltaTime() / kPopSeconds) {
        const float s = kFlyScale * pop.Evaluate(t);
        copy->rectTransform()->SetLocalScale({s, s, 1});
        co_await engine::NextFrame();
    }
    co_await engine::WaitSeconds(kHold);
    // Runs from 1 down to 0 because t is the share of the offset left: at 0.5 the copy stands 70
    // units from the icon.
    for (float t = 1; t > 0; t -= engine::Time::deltaTime() / kSlideSeconds) {
        copy->rectTransform()->anchoredPosition = {side * kFlyOffset * t, 0};
        co_await engine::NextFrame();
    }
    engine::Destroy(copy->gameObject());
    ui::Spark(icon->transform(), size.x);
    for (float t = 0; t < 1; t += engine::Time::deltaTime() / kPopSeconds) {
        const float s = 0.8f + 0.2f * pop.Evaluate(t);
        icon->rectTransform()->SetLocalScale({s, s, 1});
        co_await engine::NextFrame();
    }
    // The loop ends before the curve is read at its end, so the exact scale is set by hand;
    // otherwise the icon could stay slightly off size.
    icon->rectTransform()->SetLocalScale({1, 1, 1});
}

LocalEventWidgetView* MakeLocalEventWidget(engine::Transform* parent,
                                           const LocalLiveOpsManager::Widget& widget,
                                           Vector2 position, float size) {
    // Stays null without a manager or a matching event in the settings; the widget is still built
    // and counts down, but has no event icon to name.
    const LocalEvent* event = nullptr;
    if (LocalLiveOpsManager::instance != nullptr)
        event = LocalLiveOpsManager::instance->liveOpsSettings.Find(widget.type);
    engine::RectTransform* root = engine::CreateRect("EventWidget", parent, {0.5f, 0.5f},
                                                     {0.5f, 0.5f}, position, {size, size});
    auto* view = root->gameObject()->AddComponent<LocalEventWidgetView>();
    view->type = widget.type;
    view->secondsLeft = widget.secondsLeft;
    view->button = engine::CreateButton("Button", root, nullptr, "", {0, 0}, {size, size});
    // Fully transparent but kept, so the whole square takes the tap; the icon and the plate let
    // taps through.
    view->button->gameObject()->GetComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0);
    view->button->onClick = [view] { view->ClickOnWidget(); };
    view->icon =
        ui::MakeIcon("Icon", view->button->transform(),
                     event != nullptr ? event->eventIcon.c_str() : "", {0, 0}, {size, size});
    view->icon->preserveAspect = true;
    view->icon->raycastTarget = false;
    engine::Image* plate =
        engine::CreateImage("TimePlate", root, ui::Sprite("Panels/Counter"), {0, size * kPlateY},
                            {size * kPlateWidth, size * kPlateHeight});
    if (plate->sprite && plate->sprite->border.any()) plate->type = engine::Image::Type::Sliced;
    plate->raycastTarget = false;
    view->timeLabel = ui::MakeLabel("Time", plate->transform(), size * kTextSize, {0, 1},
                                    {size * kPlateWidth - 10, size * kPlateHeight},
                                    engine::Color(1.0f, 0.93f, 0.6f));
    view->fontSize = size * kTextSize;
    // At the default size of 110 the plate is 137.5 wide, which leaves 121.5 for a text that
    // starts at 26.4.
    view->plateTextWidth = size * kPlateWidth - 16;
    Live().push_back(view);
    // Needs the label, its font size and its width set above. It also uses up the first second, so
    // the count goes on from secondsLeft - 1.
    view->SetTimer();
    // A negative delay means there is nothing to animate; 0 starts right away.
    if (widget.wonItemsDelay >= 0) view->AnimateWonItems(widget.wonItemsDelay);
    return view;
}

}  // namespace pellix
