// The butterfly and timer modes and the board's hand prompts: releasing butterflies and their
// flight to the counter, the butterfly win, the clock, and the hints of the first levels.
#include <algorithm>
#include <cmath>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "board/GameManager.h"
#include "board/LevelBuilder.h"
#include "board/ScoreManager.h"
#include "board/Shooter.h"
#include "board/ShooterPlatform.h"
#include "board/tutorial/Tutorial.h"
#include "board/tutorial/TutorialHand.h"
#include "data/SaveManager.h"
#include "difficulty/RatePerformance.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/io/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFactory.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::Random;
using engine::Time;
using engine::Vector2;
using engine::Vector3;

namespace {

// Set once the two-platform prompt has been completed; later games then show it briefly.
constexpr const char* kTwoShootersKey = "tuto2shooters";
constexpr float kUIButterflySize = 70.0f;
constexpr int kPauseCanvasOrder = 11;  // over the bars, under the popups

engine::Canvas* GameCanvas() {
    return ui::GameCanvas();
}

// Built on first use and then shared, so the flights do not create a curve each frame.
engine::Curve& SmoothInOut() {
    static engine::Curve c = engine::Curve::SmoothInOut();
    return c;
}
engine::Curve& Gaussian() {
    static engine::Curve c = engine::Curve::Gaussian();
    return c;
}

// From a towards b at t, with the dip of the flight path.
Vector2 Flight(Vector2 a, Vector2 b, float t) {
    // Canvas y grows upwards here, so the negative offset bends the path down and fades along the
    // bell curve.
    return a + (b - a) * SmoothInOut().Evaluate(t) + Vector2(0, -50) * Gaussian().Evaluate(t);
}

// A canvas that has no size yet is taken as 1000 units high with the screen's proportions: a 1080
// by 1920 screen gives 562.5 by 1000. The minimum of 1 avoids dividing by zero.
Vector2 CanvasSize(engine::Canvas* canvas) {
    const Vector2 s = canvas->size();
    if (s.x > 0 && s.y > 0) return s;
    const float w = static_cast<float>(std::max(engine::Screen::width(), 1));
    const float h = static_cast<float>(std::max(engine::Screen::height(), 1));
    return Vector2(1000.0f * w / h, 1000.0f);
}

// Both coordinates fall between a quarter and three quarters of the size, so the point stays clear
// of the edges.
Vector2 RandomPoint(Vector2 size) {
    const float r1 = Random::Range(0.0f, 0.5f);
    const float r2 = Random::Range(0.0f, 0.5f);
    return Vector2(size.x * (0.25f + r1), size.y * (0.25f + r2));
}

engine::RectTransform* MakeUIButterfly(engine::Canvas* canvas, Vector2 at) {
    engine::Image* img =
        engine::CreateImage("UIButterfly", canvas->transform(), ui::Sprite("Board/Butterfly"),
                            {0, 0}, {kUIButterflySize, kUIButterflySize});
    // The butterfly must not catch touches or block the hover aim beneath it.
    img->raycastTarget = false;
    engine::RectTransform* r = img->rectTransform();
    // Anchored to the bottom-left corner, so positions from UIPointOf and RandomPoint can be used
    // unchanged.
    r->anchorMin = r->anchorMax = Vector2(0, 0);
    r->anchoredPosition = at;
    return r;
}

void SetScale(engine::RectTransform* r, float s) {
    r->SetLocalScale({s, s, 1});
}

}  // namespace

// Converts a world point to canvas units, with the screen height as 1000: on a screen 2000 pixels
// high, pixel (600, 1000) becomes (300, 500). Without a camera it gives the corner (0, 0).
Vector2 GameManager::UIPointOf(Vector3 world) const {
    if (mainCamera == nullptr) return Vector2(0, 0);
    const Vector3 s = mainCamera->WorldToScreenPoint(world);
    const float h = static_cast<float>(std::max(engine::Screen::height(), 1));
    return Vector2(s.x, s.y) * (1000.0f / h);
}

// ---------------------------------------------------------------------------------------------
// Level start

void GameManager::StartModesAndPrompts() {
    // Colours that are already set are kept.
    if (finalPointColors.empty()) {
        // Gold, pink, mint and sky, each a top and a bottom colour.
        finalPointColors = {
            engine::Color::FromBytes(0xff, 0xf6, 0xb8), engine::Color::FromBytes(0xff, 0xb3, 0x1a),
            engine::Color::FromBytes(0xff, 0xd6, 0xf0), engine::Color::FromBytes(0xf0, 0x4e, 0xa8),
            engine::Color::FromBytes(0xd8, 0xff, 0xc8), engine::Color::FromBytes(0x3c, 0xc4, 0x4a),
            engine::Color::FromBytes(0xd4, 0xee, 0xff), engine::Color::FromBytes(0x2f, 0x8d, 0xf0)};
    }
    if (isShooterTuto) {
        Tutorial* tutorial = Tutorial::Create();
        tutorial->Initialize(this);
    }
    // Missing player data counts as the first level, so the first prompts are shown then too.
    const int level = SaveManager::playerData ? SaveManager::playerData->level : 1;
    if (level == 1) StartRoutine(ShowFirstHandClick());
    if (gameMode == GameMode::Butterfly) {
        StartRoutine(ButterflyStartAnimation());
        if (isButterflyTuto) StartRoutine(ShowFirstHandClickButterfly());
    }
    // Timer mode is left out because StartTimerGame starts this prompt itself; otherwise two hands
    // would appear.
    if (shooterCount > 1 && shooterPlatforms.size() > 1 && gameMode != GameMode::Timer) {
        StartRoutine(ShowDoublePlatformTuto());
    }
    if (gameMode == GameMode::Timer) StartTimerGame();

    // The pause button, in the top bar's left end (the bar leaves it room), so it never covers
    // the board.
    engine::Canvas* canvas = engine::CreateCanvas("PauseCanvas", 1000, kPauseCanvasOrder);
    engine::Button* pause = ui::MakeButton("PauseButton", canvas->transform(), "Buttons/Blue", "",
                                           {0, 0}, {kPauseButtonSize, kPauseButtonSize}, 40);
    auto* r = static_cast<engine::RectTransform*>(pause->transform());
    r->anchorMin = r->anchorMax = Vector2(0, 1);
    r->pivot = Vector2(0, 1);
    // The button is centred in the bar's height, with 150 assumed if there is no bar. In a bar
    // lower than the button the offset is 0, so the button is not pushed off the top.
    const float barHeight = topUIRect != nullptr ? topUIRect->sizeDelta.y : 150.0f;
    r->anchoredPosition =
        Vector2(kPauseButtonMargin, -std::max(0.0f, (barHeight - kPauseButtonSize) * 0.5f));
    pauseButton = pause->gameObject();
    engine::Image* icon = ui::MakeIcon("Icon", r, "Flow/Pause", {0, 2}, {56, 56});
    icon->raycastTarget = false;
    // Raised on press rather than on click, so ProcessInput already ignores this touch while it is
    // held.
    pause->onPressed = [this] { uiBtnPressed = true; };
    pause->onClick = [this] {
        if (!gameWon && !gameLost && !gamePaused && !gameIntro) PauseGame();
    };
}

// ---------------------------------------------------------------------------------------------
// Timer mode

void GameManager::StartTimerGame() {
    // A second call must not start another clock, which would count the seconds twice as fast.
    if (clockRunning) return;
    clockRunning = true;
    if (shooterCount > 1 && shooterPlatforms.size() > 1) StartRoutine(ShowDoublePlatformTuto());
    StartRoutine(ClockRoutine());
}

// Each pass takes a second off first and then waits it out. From 3 the display shows 2, 1 and 0,
// and the win comes after the wait at 0, three seconds in all.
engine::Routine GameManager::ClockRoutine() {
    float t = 0.0f;
    while (true) {
        // The tracks emptied first: that win already runs its own victory sequence.
        if (gameWon) co_return;
        if (secondsLeft <= 0.0f) {
            // Running out of time is a win here. The distance passed on is that of the front ball
            // on the first track, or a point half a unit before its end if that track is empty.
            float d = 0.0f;
            if (!ballsOnPath.empty() && !ballsOnPath[0].empty()) {
                d = ballsOnPath[0].back()->distanceTravelled;
            } else if (!_Paths.empty()) {
                d = _Paths[0].Length() - 0.5f;
            }
            Win(d, 0);
            co_return;
        }
        secondsLeft -= 1.0f;
        clockTicks += 1;
        DisplayTime();
        do {
            co_await engine::NextFrame();
            if (gameWon) co_return;
            // While the game is paused or lost the frames go by without adding time, so the clock
            // resumes where it stopped.
            if (t < 1.0f && !gamePaused && !gameLost) t += Time::deltaTime();
        } while (t < 1.0f);
        // The excess is carried over: ending a second at 1.02 starts the next at 0.02, so slow
        // frames do not make the clock drift. After a very long frame it catches up one tick per
        // frame.
        t -= 1.0f;
    }
}

// ---------------------------------------------------------------------------------------------
// Butterfly mode

void GameManager::AnimateButterfly(int p) {
    StartRoutine(AnimateButterflyRoutine(p));
}

// Flies a butterfly that has left the track across the canvas to the counter. Points are given at
// once, but the counter changes only when the flight is over.
engine::Routine GameManager::AnimateButterflyRoutine(int p) {
    // Its points are won where it leaves the track.
    Vector3 exitPoint = Vector3::zero();
    // A path index out of range leaves the exit at the world origin.
    if (p >= 0 && p < static_cast<int>(_Paths.size())) {
        exitPoint = _Paths[p].GetPointAtTime(1.0f, engine::EndOfPathInstruction::Stop);
    }
    if (scoreManager != nullptr) scoreManager->ScoreButterfly(exitPoint);
    events.Push({.type = BoardEventType::ButterflyFlight,
                 .kind = BallType::Butterfly,
                 .pathId = static_cast<int8_t>(p),
                 .position = exitPoint});

    engine::Canvas* canvas = GameCanvas();
    const Vector2 size = CanvasSize(canvas);
    const Vector2 a = UIPointOf(exitPoint);
    const Vector2 centre = size * 0.5f;
    engine::RectTransform* fly = MakeUIButterfly(canvas, a);
    engine::GameObject* flyObject = fly->gameObject();

    // The time advances by 1.5 a second, so this leg takes about two thirds of a second while the
    // butterfly grows from 1 to 3 times its size.
    for (float t = 0.0f; t < 1.0f; t += 1.5f * Time::deltaTime()) {
        SetScale(fly, 1.0f + 2.0f * t);
        fly->anchoredPosition = Flight(a, centre, t);
        co_await engine::NextFrame();
    }
    // The loop ends without drawing t = 1, so the exact end position and scale are set here.
    fly->anchoredPosition = centre;
    SetScale(fly, 3.0f);
    co_await engine::WaitSeconds(0.2f);
    // Two legs of half a second follow: it shrinks back to normal size on the way to P, then
    // drifts to Q.
    const Vector2 P = RandomPoint(size);
    for (float t = 0.0f; t < 1.0f; t += 2.0f * Time::deltaTime()) {
        SetScale(fly, 3.0f - 2.0f * t);
        fly->anchoredPosition = Flight(centre, P, t);
        co_await engine::NextFrame();
    }
    fly->anchoredPosition = P;
    SetScale(fly, 1.0f);
    const Vector2 Q = RandomPoint(size);
    for (float t = 0.0f; t < 1.0f; t += 2.0f * Time::deltaTime()) {
        fly->anchoredPosition = Flight(P, Q, t);
        co_await engine::NextFrame();
    }
    // Home to the counter icon.
    Vector2 home = Q;
    // Without a counter icon, home stays at Q and the last leg does not move.
    if (butterflyTargetImgRect != nullptr) home = butterflyTargetImgRect->CanvasPosition();
    const Vector2 O = Q - home;
    // Here t runs down from 1 to 0 in a third of a second and scales the remaining offset from
    // home, so the butterfly arrives as the offset vanishes.
    for (float t = 1.0f; t > 0.0f; t -= 3.0f * Time::deltaTime()) {
        fly->anchoredPosition = home + O * SmoothInOut().Evaluate(t);
        co_await engine::NextFrame();
    }
    fly->anchoredPosition = home;
    events.Push(BoardEventType::ButterflyAtCounter, p);
    co_await engine::WaitSeconds(1.0f);
    if (butterflyTargetImgRect != nullptr) ui::Spark(butterflyTargetImgRect, 110.0f);
    engine::Destroy(flyObject);
    events.Push(BoardEventType::ButterflyCounted, p);
    // WaitLastButterfly waits for this count, so raising it earlier would start the victory before
    // the butterfly has landed. Butterflies beyond the target leave the text at 0.
    butterflyReached += 1;
    butterflyTargetText = std::to_string(std::max(butterflyTarget - butterflyReached, 0));
}

// Runs when the deciding butterfly is released, not when it lands. The win is recorded and the
// tracks start to clear at once, while WaitLastButterfly holds back the celebration.
void GameManager::WinButterfly() {
    if (gameWon) return;
    gameWon = true;
    DiscardShotsInFlight();
    TrackWin();
    ReportAnalytics();
    StartRoutine(WaitLastButterfly());
    // Each track clears in a routine of its own, so all of them empty side by side.
    for (int p = 0; p < static_cast<int>(ballsOnPath.size()); ++p) {
        StartRoutine(DestroyAllBallsOnPath(p));
    }
    if (ratePerformance != nullptr && !_Paths.empty()) {
        ratePerformance->Grade(_Paths[0].Length(), lastChanceCount > 0, true);
    }
}

// Takes one ball every tenth of a second, front first, so 20 plain balls need about two seconds.
// Butterflies are skipped because DestroyBall leaves them in place, and the loop would not get
// past one. A ball that was merely stripped is met again on a later pass.
engine::Routine GameManager::DestroyAllBallsOnPath(int p) {
    while (true) {
        co_await engine::WaitSeconds(0.1f);
        if (p >= static_cast<int>(ballsOnPath.size())) co_return;
        // The chain is looked up again after each wait, because it changes in between.
        std::vector<Ball*>& chain = ballsOnPath[p];
        Ball* target = nullptr;
        for (int k = static_cast<int>(chain.size()) - 1; k >= 0; --k) {
            if (chain[k]->type != BallType::Butterfly) {
                target = chain[k];
                break;
            }
        }
        if (target == nullptr) co_return;
        DestroyBall(target);
    }
}

engine::Routine GameManager::WaitLastButterfly() {
    // Counts landed butterflies, not released ones, so the last flight is seen to its end.
    while (butterflyReached < butterflyTarget)
        co_await engine::NextFrame();
    DiscardShotsInFlight();
    events.Push({.type = BoardEventType::Praise,
                 .value = static_cast<int>(BoardPraise::Victory),
                 .position = scoreManager != nullptr ? scoreManager->lastPointsPosition
                                                     : engine::Vector3()});
    StartRoutine(VictoryDance(0.0f, 0));
    StartRoutine(HideUIRect());
}

// A decorative flight at the start of the level: it grows at the centre, shrinks towards a random
// point and leaves on the right. It touches no counter and sends no event.
engine::Routine GameManager::ButterflyStartAnimation() {
    engine::Canvas* canvas = GameCanvas();
    const Vector2 size = CanvasSize(canvas);
    const Vector2 centre = size * 0.5f;
    engine::RectTransform* fly = MakeUIButterfly(canvas, centre);
    engine::GameObject* flyObject = fly->gameObject();
    for (float t = 0.0f; t < 1.0f; t += 1.5f * Time::deltaTime()) {
        SetScale(fly, 1.0f + 2.0f * t);
        co_await engine::NextFrame();
    }
    const Vector2 P = RandomPoint(size);
    for (float t = 0.0f; t < 1.0f; t += 2.0f * Time::deltaTime()) {
        SetScale(fly, 3.0f - 2.0f * t);
        fly->anchoredPosition = Flight(centre, P, t);
        co_await engine::NextFrame();
    }
    SetScale(fly, 1.0f);
    // At 1.2 times the width the butterfly is outside the canvas before it is destroyed.
    const Vector2 out(1.2f * size.x, size.y * (0.25f + Random::Range(0.0f, 0.5f)));
    for (float t = 0.0f; t < 1.0f; t += 2.0f * Time::deltaTime()) {
        fly->anchoredPosition = Flight(P, out, t);
        co_await engine::NextFrame();
    }
    engine::Destroy(flyObject);
}

// ---------------------------------------------------------------------------------------------
// Hand prompts

int GameManager::FindFirstHandTarget() const {
    if (ballsOnPath.empty() || _Shooter == nullptr || _Shooter->primaryBall == nullptr) return -1;
    const std::vector<Ball*>& chain = ballsOnPath[0];
    const int n = static_cast<int>(chain.size());
    const int colour = _Shooter->primaryBall->color;
    // Looks for two neighbours in the loaded ball's colour, nearest the front first, where a shot
    // would make three. The two front-most balls are left out, so with 7 balls a runs from 4 to 2,
    // and fewer than 5 give -1. The rear ball of the pair is returned.
    for (int a = n - 3; a >= 2; --a) {
        if (chain[a]->color == colour && chain[a - 1]->color == colour) return a - 1;
    }
    return -1;
}

// Shows the hand up to three times, each time on a pair that the loaded ball can complete, and
// ends early if the game is won or lost while it searches.
engine::Routine GameManager::ShowFirstHandClick() {
    while (gameIntro)
        co_await engine::NextFrame();
    while (ballsOnPath.empty() || ballsOnPathCount[0] < 6)
        co_await engine::NextFrame();
    co_await engine::WaitSeconds(1.0f);

    TutorialHand* hand = nullptr;
    for (int prompt = 0; prompt < 3; ++prompt) {
        if (prompt > 0) {
            if (hand != nullptr) hand->SetVisible(false);
            // The next target is chosen after the chain has come to rest from the last shot; the
            // hand stays hidden until then.
            auto moving = [this] {
                for (const Ball* b : ballsOnPath[0])
                    if (b->isRecoiling || b->isRollingBack) return true;
                return false;
            };
            while (moving())
                co_await engine::WaitSeconds(1.0f);
        }
        // The prompt ends when the shot counter differs from this value.
        int s = ballsBeingShotCount;
        while (ballsOnPathCount[0] < 7)
            co_await engine::NextFrame();
        int target = FindFirstHandTarget();
        while (target < 0) {
            co_await engine::WaitSeconds(1.0f);
            if (gameWon || gameLost) break;
            // Shots fired while no target was found must not dismiss the next prompt, so the
            // counter is read again on each try.
            s = ballsBeingShotCount;
            target = FindFirstHandTarget();
        }
        if (target < 0) break;
        Ball* ball = ballsOnPath[0][target];
        // One hand is created at the first target found and reused for the later prompts.
        if (hand == nullptr) {
            hand = TutorialHand::Create(GameCanvas()->transform());
            tutorialHand = hand->gameObject();
            hand->Activate();
        }
        hand->SetVisible(true);
        // Besides a shot, the prompt ends if the target was destroyed, since a pooled ball no
        // longer marks a place on the track.
        while (ballsBeingShotCount == s && !ball->inPool && !gameWon && !gameLost) {
            // A ball that has not yet entered the track has a negative distance, so the hand waits
            // at the start.
            const float d = std::max(ball->distanceTravelled, 0.0f);
            hand->rect->anchoredPosition = UIPointOf(PathPoint(0, d));
            co_await engine::NextFrame();
        }
        hand->SetVisible(false);
    }
    if (hand != nullptr) engine::Destroy(hand->gameObject());
    tutorialHand = nullptr;
}

engine::Routine GameManager::ShowFirstHandClickButterfly() {
    while (gameIntro)
        co_await engine::NextFrame();
    while (ballsOnPath.empty() || ballsOnPathCount[0] <= 1)
        co_await engine::NextFrame();
    // The wait above ensures two balls, so the second from the front exists.
    Ball* target = ballsOnPath[0][ballsOnPath[0].size() - 2];
    co_await engine::WaitSeconds(1.0f);
    TutorialHand* hand = TutorialHand::Create(GameCanvas()->transform());
    tutorialHand = hand->gameObject();
    hand->Activate();
    // The hand stays until that ball is gone or the first butterfly has been released.
    while (!target->inPool && butterflyDone == 0) {
        hand->rect->anchoredPosition = UIPointOf(target->trans->position());
        co_await engine::NextFrame();
    }
    isButterflyTuto = false;
    engine::Destroy(hand->gameObject());
    tutorialHand = nullptr;
}

engine::Routine GameManager::ShowDoublePlatformTuto() {
    while (gameIntro)
        co_await engine::NextFrame();
    co_await engine::WaitSeconds(2.0f);
    // Tested again because the shooter or its platforms may have changed during the waits.
    if (shooterPlatforms.size() < 2 || _Shooter == nullptr) co_return;
    TutorialHand* hand = TutorialHand::Create(GameCanvas()->transform());
    tutorialHand = hand->gameObject();
    hand->rect->anchoredPosition = UIPointOf(shooterPlatforms[1]->trans->position());
    hand->Activate();
    engine::PreferenceStore& prefs = engine::Preferences::Get();
    // A player who has completed this prompt before sees it for at most 2.5 seconds. The first
    // time, it stays until the shooter leaves platform 0.
    if (prefs.HasKey(kTwoShootersKey)) {
        for (float t = 0.0f; t < 2.5f && _Shooter->currentPlaform == 0; t += Time::deltaTime()) {
            co_await engine::NextFrame();
        }
    } else {
        while (_Shooter->currentPlaform == 0)
            co_await engine::NextFrame();
    }
    // Stored only at the end, so leaving the level midway brings the full prompt back next time.
    prefs.SetInt(kTwoShootersKey, 1);
    engine::Destroy(hand->gameObject());
    tutorialHand = nullptr;
}

}  // namespace pellix
