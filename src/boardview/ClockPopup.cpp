/*
 * Builds two animated clocks: a start popup that holds the board paused until the player begins,
 * and a small warning clock that wiggles until it is removed. The popup's Open wires the widgets,
 * pauses the game and starts the Show routine, which runs the whole life of the popup in order:
 * pop in, wait for the button, fly home, resume, clean up. The button only sets the closed flag,
 * and Show acts on it. Update runs alongside and handles only rotation, while the routines own
 * scale and position, so the two never write the same value.
 */
#include "boardview/ClockPopup.h"

#include <algorithm>

#include "board/GameManager.h"
#include "boardview/BoardArt.h"
#include "boardview/BoardView.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/loc/Localization.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "ui/Popup.h"

namespace pellix::boardview {

using engine::Color;
using engine::Quaternion;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kPanelW = 380.0f;
constexpr float kPanelH = 420.0f;
constexpr float kClockSize = 190.0f;
constexpr float kPopInSeconds = 0.5f;

RectTransform* RectOf(engine::Component* c) {
    return static_cast<RectTransform*>(c->transform());
}

void SetScale(RectTransform* r, float s) {
    r->SetLocalScale(Vector3(s, s, 1.0f));
}

void SetZ(RectTransform* r, float degrees) {
    r->SetLocalRotation(Quaternion::Euler(0.0f, 0.0f, degrees));
}

}  // namespace

ClockPopup* ClockPopup::Open(BoardView& view) {
    BoardArt& art = BoardArt::Get();
    // A layer of the board's canvas, so the clock can fly on into the top bar.
    ui::Popup p =
        ui::MakePopup({.name = "ClockPopup",
                       .size = {kPanelW, kPanelH},
                       .parent = view.canvas->transform(),
                       .curve = engine::Curve{{0, 0, 0, 4}, {0.6f, 1.08f, 0, 0}, {1, 1, 0, 0}}});
    p.panel->anchoredPosition = Vector2(0, 20);
    auto* popup = p.root->AddComponent<ClockPopup>();
    popup->view = &view;
    popup->backdrop = static_cast<RectTransform*>(p.root->transform());
    popup->shade = p.backdrop;
    popup->popIn = p.animator;
    // May be null; Show then keeps the clock under the popup's own root for the flight.
    popup->home = view.targetIcon;
    popup->popupRect = p.panel;
    auto* goal = engine::CreateRect("Goal", popup->popupRect, {0, 1}, {1, 1}, {0, -70}, {-60, 110},
                                    {0.5f, 0.5f});
    engine::ShadowText* goalText = engine::ShadowText::Create(
        goal, "Text", 34, Color(0.3f, 0.16f, 0.45f), Color(1, 1, 1, 0.5f), {0, -2});
    goalText->SetText(engine::Localization::Get().Text("goalTimer"));
    engine::Button* go = engine::CreateButton("Start", popup->popupRect, art.buttonGreen, "",
                                              Vector2(0, -kPanelH * 0.5f + 64), {220, 84});
    auto* label = engine::ShadowText::Create(RectOf(go), "Label", 40);
    label->SetText(engine::Localization::Get().Text("play"));
    go->onPressed = [&view] { view.gm->uiBtnPressed = true; };
    go->onClick = [popup] { popup->Close(); };

    engine::Image* clock = engine::CreateImage("Clock", popup->popupRect, art.clock, {0, 10},
                                               {kClockSize, kClockSize});
    popup->clockRect = RectOf(clock);
    // The needle is a child of the clock, so it takes on the clock's scale and tilt and travels
    // with it when the clock changes parent. Its width is an eighth of its height, 190 * 0.125 =
    // 23.75, the same ratio as the 10 by 80 needle of the warning clock.
    engine::Image* needle = engine::CreateImage("Needle", popup->clockRect, art.needle, {0, -6},
                                                {kClockSize * 0.125f, kClockSize});
    popup->needleRect = RectOf(needle);
    // Hidden at first: Show grows the clock only after the panel has finished popping in.
    SetScale(popup->clockRect, 0.0f);
    if (view.gm != nullptr) view.gm->gamePaused = true;
    popup->StartRoutine(popup->Show());
    return popup;
}

void ClockPopup::Close() {
    closed = true;
}

void ClockPopup::Update() {
    const float dt = engine::Time::deltaTime();
    if (clockRect != nullptr) {
        // Starts at -20 degrees and gains 3 a second, so the cap of 20 is reached after 40 / 3,
        // about 13.3 seconds, and the clock then keeps that angle.
        tilt = std::min(20.0f, tilt + 3.0f * dt);
        SetZ(clockRect, tilt);
    }
    if (needleRect != nullptr) {
        // Reads the angle back and turns it by one full circle a second, so no separate angle
        // field is needed.
        const float z = needleRect->localEulerAngles().z - 360.0f * dt;
        SetZ(needleRect, z);
    }
}

engine::Routine ClockPopup::Show() {
    // Lives in the coroutine's frame, so the reference the callback holds stays valid while the
    // routine is suspended below.
    bool opened = false;
    popIn->Open(kPopInSeconds, [&opened] { opened = true; });
    co_await engine::WaitUntil([&opened] { return opened; });
    // Advancing by twice the frame time makes the growth last half a second, overshooting to 1.25
    // at the midpoint.
    for (float t = 0; t < 1.0f; t += 2.0f * engine::Time::deltaTime()) {
        SetScale(clockRect, bumpClockAC.Evaluate(t));
        co_await engine::NextFrame();
    }
    SetScale(clockRect, 1.0f);
    // A press during the opening is not lost: closed stays set, and the flight starts as soon as
    // the clock has finished growing.
    co_await engine::WaitUntil([this] { return closed; });
    // The clock flies home into the top bar; the rest of the popup goes.
    popupRect->gameObject()->SetActive(true);
    // The clock has to leave the panel before the panel is switched off, or it would vanish with
    // it. Passing true keeps its place on screen, so the flight starts where the player sees it.
    clockRect->SetParent(home != nullptr ? home : backdrop, true);
    if (shade != nullptr) shade->color.a = 0.0f;
    popupRect->gameObject()->SetActive(false);
    // Read after the change of parent, so this is the offset from the new parent's anchor point,
    // and shrinking it to zero lands the clock there.
    const Vector2 start = clockRect->anchoredPosition;
    const Vector3 startScale = clockRect->localScale();
    // Runs the curves backwards for half a second: the offset falls to zero while the scale goes
    // from 1 up to 1.25 at the midpoint and then down to nothing.
    for (float t = 1.0f; t > 0.0f; t -= 2.0f * engine::Time::deltaTime()) {
        clockRect->anchoredPosition = start * smoothAC.Evaluate(t);
        const float s = bumpClockAC.Evaluate(t);
        clockRect->SetLocalScale(Vector3(startScale.x * s, startScale.y * s, 1.0f));
        co_await engine::NextFrame();
    }
    if (view != nullptr && view->gm != nullptr) {
        view->gm->gamePaused = false;
        // The clock starts now (a no-op when the board started it already).
        view->gm->StartTimerGame();
    }
    // The clock may now hang under the top bar, where destroying the popup's root would not reach
    // it.
    engine::Destroy(clockRect->gameObject());
    if (view != nullptr) view->ForgetClockPopup(this);
    engine::Destroy(backdrop->gameObject());
}

ClockWarning* ClockWarning::Open(BoardView& view, RectTransform* place) {
    BoardArt& art = BoardArt::Get();
    (void)view;
    engine::Image* clock = engine::CreateImage("ClockWarning", place, art.clock, {0, 0}, {80, 80});
    auto* w = clock->gameObject()->AddComponent<ClockWarning>();
    w->clockRect = RectOf(clock);
    engine::Image* needle =
        engine::CreateImage("Needle", w->clockRect, art.needle, {0, -2}, {10, 80});
    w->needleRect = RectOf(needle);
    SetScale(w->clockRect, 0.0f);
    w->StartRoutine(w->Run());
    return w;
}

void ClockWarning::Update() {
    if (needleRect != nullptr) {
        SetZ(needleRect, needleRect->localEulerAngles().z - 360.0f * engine::Time::deltaTime());
    }
}

// Never finishes by itself: after the pop-in it repeats until the warning's object goes away.
engine::Routine ClockWarning::Run() {
    for (float t = 0; t < 1.0f; t += 2.0f * engine::Time::deltaTime()) {
        SetScale(clockRect, bumpClockAC.Evaluate(t));
        co_await engine::NextFrame();
    }
    SetScale(clockRect, 1.0f);
    for (;;) {
        // One second of wiggle, at most 5 degrees either way, then two seconds of rest, so the
        // cycle takes about three seconds.
        for (float t = 0; t < 1.0f; t += engine::Time::deltaTime()) {
            SetZ(clockRect, 5.0f * wiggleAC.Evaluate(t));
            co_await engine::NextFrame();
        }
        SetZ(clockRect, 0.0f);
        co_await engine::WaitSeconds(2.0f);
    }
}

}  // namespace pellix::boardview
