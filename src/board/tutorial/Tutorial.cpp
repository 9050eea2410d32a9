/*
 * Darkens the screen except for a spotlight on the shooter and waits for a tap there, which swaps
 * the two held balls. Create builds the widgets, and Initialize must follow it, because the Run
 * routine it starts moves and fades them. Run and the tap handler meet in canPlay: Run raises it
 * once the hand is showing, ClickOnShooter lowers it, and Run then opens the spotlight, clears the
 * manager's isShooterTuto and destroys the whole object.
 */
#include "board/tutorial/Tutorial.h"

#include <algorithm>

#include "board/GameManager.h"
#include "board/Shooter.h"
#include "board/ShooterPlatform.h"
#include "board/tutorial/TutorialHand.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "services/NimbrelManager.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::Color;
using engine::Vector2;

namespace {

// Above the board's bars, below the popups.
constexpr int kSortingOrder = 60;
constexpr float kMessageRise = 120.0f;
constexpr float kMessageSize = 38.0f;
constexpr float kMessageWidth = 420.0f;
constexpr float kTapSize = 200.0f;
// The spotlight picture is twice as wide as its hole.
constexpr float kPictureToHole = 2.0f;
constexpr float kFar = 1100.0f;  // the dark frame around the picture covers a phone screen

}  // namespace

Tutorial* Tutorial::Create() {
    engine::Canvas* canvas = engine::CreateCanvas("Tutorial", 1000, kSortingOrder);
    auto* t = canvas->gameObject()->AddComponent<Tutorial>();
    t->canvasTrans = static_cast<engine::RectTransform*>(canvas->transform());
    // Anchored to the canvas's lower left corner, so its position is a plain canvas point. The
    // spotlight, message and tap area hang from it and move together.
    t->circleParentRect =
        engine::CreateRect("CircleParent", t->canvasTrans, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    engine::Image* spot = engine::CreateImage("Circle", t->circleParentRect,
                                              engine::Resources::LoadSprite("Flow/Spotlight"),
                                              {0, 0}, {800, 800}, Color(1, 1, 1, 0.5f));
    spot->raycastTarget = false;
    t->circleRect = spot->rectTransform();
    t->bg = spot;
    // The dark frame: four bands glued to the picture's sides.
    const Vector2 anchors[4][2] = {
        {{0, 1}, {1, 1}}, {{0, 0}, {1, 0}}, {{0, 0}, {0, 1}}, {{1, 0}, {1, 1}}};
    // Each pivot lies on the edge that touches the picture, so a band extends outwards and follows
    // when the picture is resized. The side bands have no height of their own and stretch with the
    // picture; the wider top and bottom bands fill the corners.
    const Vector2 pivots[4] = {{0.5f, 0}, {0.5f, 1}, {1, 0.5f}, {0, 0.5f}};
    const Vector2 sizes[4] = {{2 * kFar, kFar}, {2 * kFar, kFar}, {kFar, 0}, {kFar, 0}};
    for (int i = 0; i < 4; ++i) {
        engine::RectTransform* band = engine::CreateRect(
            "Band", t->circleRect, anchors[i][0], anchors[i][1], {0, 0}, sizes[i], pivots[i]);
        auto* img = band->gameObject()->AddComponent<engine::Image>();
        img->color = Color(0, 0, 0, 0.5f);
        img->raycastTarget = false;
    }
    t->msgRect = engine::CreateRect("Message", t->circleParentRect, {0.5f, 0.5f}, {0.5f, 0.5f},
                                    {0, kMessageRise}, {kMessageWidth, 120});
    t->msgTxt = engine::ShadowText::Create(t->msgRect, "Text", kMessageSize);
    t->msgTxt->SetText(ui::Loc(t->msgLoc));

    // Fully transparent: it only catches taps, over a square as wide as the closed spotlight's
    // hole.
    engine::Image* tap = engine::CreateImage("Tap", t->circleParentRect, nullptr, {0, 0},
                                             {kTapSize, kTapSize}, Color(1, 1, 1, 0));
    auto* button = tap->gameObject()->AddComponent<engine::Button>();
    button->pressedTint = Color::white();
    button->onClick = [t] { t->ClickOnShooter(); };
    return t;
}

void Tutorial::Initialize(GameManager* manager) {
    instance = this;
    gm = manager;
    StartRoutine(Run());
}

// Takes the hole's diameter, not the picture's: 200 gives a picture 400 wide.
void Tutorial::SetDiameter(float d) {
    diameter = d;
    if (circleRect != nullptr)
        circleRect->sizeDelta = Vector2(d * kPictureToHole, d * kPictureToHole);
}

void Tutorial::SetShade(float a) {
    shade = a;
    if (circleRect == nullptr) return;
    if (bg != nullptr) bg->color.a = a;
    // The bands are children of the picture and get the same alpha, so no seam shows during the
    // fade.
    for (engine::Transform* child : circleRect->children()) {
        if (auto* img = child->gameObject()->GetComponent<engine::Image>()) img->color.a = a;
    }
}

engine::Routine Tutorial::Run() {
    using engine::Time;
    // 1. Over the shooter's platform, the message above it, hidden for now.
    Vector2 at(0, 0);
    if (gm != nullptr && !gm->shooterPlatforms.empty() && gm->shooterPlatforms[0] != nullptr) {
        at = gm->UIPointOf(gm->shooterPlatforms[0]->trans->position());
    }
    circleParentRect->anchoredPosition = at;
    // The message keeps inside the screen when the shooter sits near an edge.
    {
        const float h = static_cast<float>(std::max(engine::Screen::height(), 1));
        // Canvas width when its height is 1000. On a 1080 by 2160 screen w is 500 and half is 220,
        // so the message centre stays within 220 to 280; a shooter at 100 shifts it right by 120.
        // At a width of 440 or less it is simply centred.
        const float w = 1000.0f * static_cast<float>(std::max(engine::Screen::width(), 1)) / h;
        const float half = kMessageWidth * 0.5f + 10.0f;
        const float x = w > 2.0f * half ? std::clamp(at.x, half, w - half) : w * 0.5f;
        msgRect->anchoredPosition = Vector2(x - at.x, kMessageRise);
    }
    msgTxt->gameObject()->SetActive(false);
    // 2. The spotlight closes in.
    for (float t = 0.0f; t < 1.0f;) {
        SetDiameter(400.0f - 200.0f * circleAC.Evaluate(t));
        t += Time::deltaTime();
        co_await engine::NextFrame();
    }
    // The loop ends without evaluating the curve at 1, so the final size is set outright.
    SetDiameter(200.0f);
    msgTxt->gameObject()->SetActive(true);
    // 3. The message pops, then the hand comes.
    for (float t = 0.0f; t < 1.0f;) {
        const float s = bumpAC.Evaluate(t);
        msgRect->SetLocalScale({s, s, 1});
        t += Time::deltaTime();
        co_await engine::NextFrame();
    }
    msgRect->SetLocalScale({1, 1, 1});
    hand = TutorialHand::Create(canvasTrans);
    // The hand hangs from the canvas, not from circleParentRect, so it needs the full position.
    hand->rect->anchoredPosition = at;
    hand->Activate();
    // Raised only now, so taps during the intro are ignored.
    canPlay = true;
    // 4. Until the tap.
    while (canPlay)
        co_await engine::NextFrame();
    engine::Destroy(hand->gameObject());
    hand = nullptr;
    co_await engine::WaitSeconds(0.5f);
    // 5. The spotlight opens and the dark fades.
    msgTxt->gameObject()->SetActive(false);
    for (float t = 0.0f; t < 1.0f;) {
        SetDiameter(200.0f + 400.0f * circleAC.Evaluate(t));
        SetShade((1.0f - t) * 0.5f);
        // Doubled speed: the opening takes half a second, with the shade going from 0.5 towards 0.
        t += 2.0f * Time::deltaTime();
        co_await engine::NextFrame();
    }
    // 6. Play starts.
    if (gm != nullptr) gm->isShooterTuto = false;
    engine::Destroy(gameObject());
}

void Tutorial::ClickOnShooter() {
    if (!canPlay) return;
    if (gm != nullptr) {
        gm->events.Push(BoardEventType::OnboardingStep, kOnboardingSwitch);
        gm->ReportAnalytics();
    } else {
        // Without a manager there is no event queue, so the step is reported directly.
        GameManager::DesignEvent("Onboarding:v1:2:2_02_switch", 1.0f);
    }
    // Lowered before the swap, so a second tap cannot swap the balls back; it also releases Run
    // from its wait.
    canPlay = false;
    swaps += 1;
    if (gm != nullptr && gm->_Shooter != nullptr) gm->_Shooter->SwitchBall();
}

void Tutorial::OnDestroy() {
    // A newer tutorial may have taken over instance, and its pointer must survive this one's end.
    if (instance == this) instance = nullptr;
}

}  // namespace pellix
