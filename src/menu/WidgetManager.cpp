/*
 * Runs the countdown widgets of the home screen, from creation to removal. Adding one builds its
 * object, places it by its index, appends it to Widgets and starts a single routine that all
 * widgets share. That routine calls Tick once a second, which measures every widget against the
 * clock, drops the expired ones and closes the gaps. Widgets and widgetCount must change together:
 * the count gives the next free place and also decides when the routine ends.
 */
#include "menu/WidgetManager.h"

#include <cstdio>

#include "engine/core/Clock.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::RectTransform;
using engine::Vector2;

namespace {
// Layout of one widget, canvas units.
constexpr float kWidgetSize = 150;
constexpr float kIconSize = 110;
constexpr float kMargin = 16;
}  // namespace

// Negative input counts as zero. Minutes are the total minutes less those in full hours: 3909 s
// gives h = 1, m = 65 - 60 = 5, sec = 9, so "1:05:09".
std::string Widget::FormatTime(int32_t s) {
    if (s < 0) s = 0;
    const int32_t h = s / 3600;
    const int32_t m = s / 60 - 60 * h;
    const int32_t sec = s % 60;
    char buf[32];
    if (h > 0) {
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d", h, m, sec);
    } else {
        std::snprintf(buf, sizeof buf, "%02d:%02d", m, sec);
    }
    return buf;
}

int32_t Widget::SetTimer(int64_t nowUtc) {
    // The difference stays in 64 bits until it is clamped to 0..INT32_MAX, so a far-off end time
    // cannot wrap in the narrowing cast and a past one returns exactly 0.
    const int64_t left = endTimestamp - nowUtc;
    secondsLeft = static_cast<int32_t>(left < 0 ? 0 : (left > INT32_MAX ? INT32_MAX : left));
    hours = secondsLeft / 3600;
    minutes = secondsLeft / 60 - 60 * hours;
    seconds = secondsLeft % 60;
    timerstr = FormatTime(secondsLeft);
    if (timeLabel != nullptr) timeLabel->SetText(timerstr);
    // The reference is weak because the popup can be closed and destroyed while its widget keeps
    // counting.
    if (popupTimer) popupTimer->SetText(timerstr);
    return secondsLeft;
}

void Widget::ClickOnWidget() {
    if (!onClick) return;
    engine::GameObject* popup = onClick();
    if (popup == nullptr) return;
    // The popup's own countdown label, when it has one named "Timer", follows this widget.
    std::vector<engine::ShadowText*> labels;
    popup->GetComponentsInChildren<engine::ShadowText>(labels, true);
    for (engine::ShadowText* l : labels) {
        if (l->gameObject()->name() == "Timer") {
            // Should several labels carry the name, each gets the text now but the last one found
            // stays linked. Setting the text here spares the popup a wait for the next tick.
            popupTimer = l;
            l->SetText(timerstr);
        }
    }
}

void WidgetManager::Awake() {
    instance = this;
}

void WidgetManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void WidgetManager::OnApplicationPause(bool paused) {
    if (!paused) Tick();
}

Widget* WidgetManager::AddWidget(Widget::Type type, const std::string& key, int32_t secondsLeft,
                                 const char* iconSprite,
                                 std::function<engine::GameObject*()> onClick) {
    return AddWidgetUntil(type, key, engine::Clock::Current().UtcNowSeconds() + secondsLeft,
                          iconSprite, std::move(onClick));
}

Widget* WidgetManager::AddWidgetUntil(Widget::Type type, const std::string& key,
                                      int64_t endTimestamp, const char* iconSprite,
                                      std::function<engine::GameObject*()> onClick) {
    // The anchors and position given here are provisional; Place overwrites them with those of the
    // chosen column.
    RectTransform* rect = engine::CreateRect("Widget", container, {0, 1}, {0, 1}, {0, 0},
                                             {kWidgetSize, kWidgetSize + 40}, {0, 1});
    auto* w = rect->gameObject()->AddComponent<Widget>();
    w->rect = rect;
    w->type = type;
    w->key = key;
    w->endTimestamp = endTimestamp;
    w->onClick = std::move(onClick);
    engine::Button* b =
        ui::MakeButton("Icon", rect, iconSprite, "", {0, 20}, {kIconSize, kIconSize});
    b->onClick = [w] { w->ClickOnWidget(); };
    engine::Image* plate = engine::CreateImage("TimePlate", rect, ui::Sprite("Panels/Counter"),
                                               {0, -58}, {kWidgetSize, 48});
    plate->raycastTarget = false;
    RectTransform* timeBox = engine::CreateRect("TimeBox", rect, {0.5f, 0.5f}, {0.5f, 0.5f},
                                                {0, -58}, {kWidgetSize, 48});
    w->timeLabel = engine::ShadowText::Create(timeBox, "Time", 32, engine::Color(1, 0.96f, 0.8f));
    // The count before the increment is the new widget's index in Widgets, which RepositionWidgets
    // relies on later.
    Place(w, widgetCount);
    Widgets.push_back(w);
    ++widgetCount;
    w->SetTimer(engine::Clock::Current().UtcNowSeconds());
    // One routine serves all widgets. If it fails to start, the flag is cleared so that the next
    // added widget tries again.
    if (!ticking_) {
        ticking_ = true;
        widgetTimerRunner = StartRoutine(TickEverySecond());
        if (!widgetTimerRunner) ticking_ = false;
    }
    return w;
}

// No icon, label or tap is made here. timeLabel stays null, which SetTimer allows for, and the
// caller fills the returned rect.
RectTransform* WidgetManager::AddSlot(Widget::Type type, const std::string& key,
                                      int64_t endTimestamp) {
    RectTransform* rect = engine::CreateRect("Widget", container, {0, 1}, {0, 1}, {0, 0},
                                             {kWidgetSize, kWidgetSize + 40}, {0, 1});
    auto* w = rect->gameObject()->AddComponent<Widget>();
    w->rect = rect;
    w->type = type;
    w->key = key;
    w->endTimestamp = endTimestamp;
    Place(w, widgetCount);
    Widgets.push_back(w);
    ++widgetCount;
    w->SetTimer(engine::Clock::Current().UtcNowSeconds());
    if (!ticking_) {
        ticking_ = true;
        widgetTimerRunner = StartRoutine(TickEverySecond());
        if (!widgetTimerRunner) ticking_ = false;
    }
    return rect;
}

void WidgetManager::Place(Widget* w, int index) {
    const bool onLeft = index % 2 == 0;
    w->onLeft = onLeft;
    // The pivot follows the anchor so the margin is measured from the widget's own outer corner.
    // Index 5, for instance, goes right in row 2, at x = -16, y = -400.
    w->rect->anchorMin = w->rect->anchorMax = w->rect->pivot = onLeft ? left : right;
    const float x = onLeft ? kMargin : -kMargin;
    w->rect->anchoredPosition = Vector2(x, -kRowStep * static_cast<float>(index / 2));
}

// A removal shifts the later indexes by one, so those widgets change column as well as moving up.
void WidgetManager::RepositionWidgets() {
    for (size_t i = 0; i < Widgets.size(); ++i)
        Place(Widgets[i], static_cast<int>(i));
}

void WidgetManager::RemoveImpulsiveOffer(const std::string& productId) {
    for (size_t i = 0; i < Widgets.size(); ++i) {
        if (Widgets[i]->type == Widget::Type::ImpulsiveOffer && Widgets[i]->key == productId) {
            engine::Destroy(Widgets[i]->gameObject());
            Widgets.erase(Widgets.begin() + static_cast<std::ptrdiff_t>(i));
            --widgetCount;
            RepositionWidgets();
            return;
        }
    }
}

void WidgetManager::Tick() {
    const int64_t now = engine::Clock::Current().UtcNowSeconds();
    bool expired = false;
    // Walking backwards keeps the erase harmless to the loop: only entries already visited shift
    // down.
    for (size_t i = Widgets.size(); i-- > 0;) {
        if (Widgets[i]->SetTimer(now) <= 0) {
            engine::Destroy(Widgets[i]->gameObject());
            Widgets.erase(Widgets.begin() + static_cast<std::ptrdiff_t>(i));
            --widgetCount;
            expired = true;
        }
    }
    if (expired) RepositionWidgets();
}

engine::Routine WidgetManager::TickEverySecond() {
    // The count is read again only after each wait, so a list emptied and refilled within that
    // second keeps the same routine. Once it ends, the cleared flag lets the next widget start a
    // new one.
    while (widgetCount > 0) {
        co_await engine::WaitSeconds(1.0f);
        Tick();
    }
    ticking_ = false;
    widgetTimerRunner = {};
}

}  // namespace pellix
