// The level outcome: the win test's consequences, the loss and its continue, the victory
// sequence with the final-point trail, the bars sliding away, and the board's analytics.
#include <algorithm>
#include <cmath>
#include <string>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "board/BoardPopups.h"
#include "board/FinalPointUI.h"
#include "board/GameManager.h"
#include "board/ParticleManager.h"
#include "board/ScoreManager.h"
#include "board/Shooter.h"
#include "data/SaveManager.h"
#include "difficulty/RatePerformance.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::Time;
using engine::Vector3;

namespace {

constexpr float kTrailHeight = 4.0f;
constexpr float kTrailStep = 1.5f;    // track units per final-point label
constexpr float kTrailSpeed = 15.0f;  // track units per second
constexpr int kFirstFinalPoints = 100;
constexpr int kFinalPointsStep = 10;
constexpr float kMaxFinalFont = 44.0f;
constexpr float kPushBackSpeed = 5.0f;
// At 5 units per second this moves the chains back about 10 units after a continue.
constexpr float kPushBackSeconds = 2.0f;

int PlayerLevel() {
    // Without loaded player data the board behaves as level 1.
    return SaveManager::playerData ? SaveManager::playerData->level : 1;
}

std::string Padded(int n, size_t width) {
    std::string s = std::to_string(n);
    // Only pads, never cuts: 7 at width 4 gives "0007", while 12345 stays "12345".
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Analytics

void GameManager::DesignEvent(const std::string& name, float value) {
    Services().DesignEvent(name, value);
}

void GameManager::Track() {
    const int n = PlayerLevel();
    levelStr = Padded(n, 4);
    rangeStr.clear();
    // The per-level names have room for two range digits only.
    if (n < 10000) rangeStr = Padded(n / 100, 2);
    events.Push(BoardEventType::LevelTracked, n);
}

void GameManager::ReportAnalytics() {
    analytics_.Read(*this);
}

void GameManager::TrackShotLaunched() {
    events.Push(BoardEventType::ShotLaunched, totalShot);
}

void GameManager::TrackNoMatch() {
    events.Push(BoardEventType::NoMatch, totalNoMatch);
}

void GameManager::TrackWin() {
    events.Push(BoardEventType::LevelWon, totalShot);
}

void GameManager::TrackLose() {
    // Pushed before the report, so the failure is already in the events when the analytics are
    // read. TrackWin leaves that call to Win.
    events.Push(BoardEventType::LevelFailed, _ballsLeft);
    ReportAnalytics();
}

// ---------------------------------------------------------------------------------------------
// Win and loss

void GameManager::Win(float lastBallDistance, int pathId) {
    // The flag is set before anything else happens, so a second call cannot start another victory
    // sequence or advance the level twice.
    if (gameWon) return;
    gameWon = true;
    winLastBallDistance = lastBallDistance;
    winPathId = pathId;
    DiscardShotsInFlight();
    events.Push({.type = BoardEventType::Praise,
                 .value = static_cast<int>(BoardPraise::Victory),
                 .position = scoreManager != nullptr ? scoreManager->lastPointsPosition
                                                     : engine::Vector3()});
    // The two routines run side by side. In Classic mode HideUIRect holds the top bar until
    // VictoryDance sets hasGatheredFinalPoints.
    StartRoutine(VictoryDance(lastBallDistance, pathId));
    StartRoutine(HideUIRect());
    if (ratePerformance != nullptr && !_Paths.empty()) {
        // Both loss functions raise lastChanceCount, so the second argument tells whether the win
        // came after a loss. The grade uses the length of the first path, whichever path was
        // cleared last.
        ratePerformance->Grade(_Paths[0].Length(), lastChanceCount > 0, true);
    }
    TrackWin();
    ReportAnalytics();
}

void GameManager::Lose() {
    // Counts every call, including the repeated ones that return just below.
    ++loseCalls;
    // A chain still at its exit calls again every frame until the offer is answered.
    if (gameLost) return;
    events.Push(BoardEventType::LevelLost);
    gameLost = true;
    if (pauseButton != nullptr) pauseButton->SetActive(false);
    // Shots already turning into a chain stay there; only the ones in flight go.
    DiscardShotsInFlight();
    // Raised before the popup opens, so the first offer is numbered 1.
    lastChanceCount += 1;
    if (BoardPopups::installed != nullptr) {
        BoardPopups::installed->openLastChance(*this, _ballsLeft, lastChanceCount);
    }
}

bool GameManager::ButterfliesLeft() const {
    for (const auto& chain : ballsOnPath) {
        for (const Ball* b : chain) {
            if (b->type == BallType::Butterfly) return true;
        }
    }
    for (const int n : butterflyIndexes) {
        // Butterflies not yet brought in count too, by their place in the spawn order. With 40
        // balls out and a target of 60, number 45 is still to come, 40 is already out and 61 will
        // never appear.
        if (n > _GameData.ballInitiated && n <= _ballTargets) return true;
    }
    return false;
}

void GameManager::LoseOutOfButterflies() {
    // Refuses after a win as well as after a loss. Unlike Lose, it opens the lose popup directly,
    // without the last-chance offer.
    if (gameLost || gameWon) return;
    events.Push(BoardEventType::LevelLost);
    gameLost = true;
    if (pauseButton != nullptr) pauseButton->SetActive(false);
    DiscardShotsInFlight();
    lastChanceCount += 1;
    if (BoardPopups::installed != nullptr) BoardPopups::installed->openLose(*this, false);
}

void GameManager::UnLose() {
    const float D = _BallPool != nullptr ? _BallPool->ballDiameter : 0.5f;
    for (auto& chain : ballsOnPath) {
        const int n = static_cast<int>(chain.size());
        for (int i = 0; i < n; ++i) {
            Ball* b = chain[i];
            // Every moving segment is stopped first, because the shots settled in the next pass
            // copy isStill from a neighbour.
            if (b->isRecoiling || b->isRollingBack) {
                b->isStill = true;
                b->isRecoiling = false;
                b->isRollingBack = false;
                b->isFirstRollingBack = false;
                b->isFirstRecoilingBack = false;
            }
        }
        for (int i = 0; i < n; ++i) {
            Ball* b = chain[i];
            if (!b->isShot) continue;
            // The ball it turned around is behind it (index - 1); otherwise it slides in
            // against the ball ahead.
            if (b->hasTouchedPreviousBall && i > 0) {
                b->isStill = chain[i - 1]->isStill;
                // The shot is put exactly one diameter from its neighbour. With D at 0.5, a ball
                // behind at 12.0 gives 12.5; in the branch below, a ball ahead at 12.0 gives 11.5.
                // Going up from slot 0 means the ball behind has already been settled.
                b->distanceTravelled = chain[i - 1]->distanceTravelled + D;
            } else if (i + 1 < n) {
                b->isStill = chain[i + 1]->isStill;
                b->distanceTravelled = chain[i + 1]->distanceTravelled - D;
            } else if (i > 0) {
                b->isStill = chain[i - 1]->isStill;
                b->distanceTravelled = chain[i - 1]->distanceTravelled + D;
            }
            // The shot becomes an ordinary chain ball: it leaves the list of inserting shots and
            // its colour is counted. Only balls still marked as shots get here, so none is counted
            // twice.
            b->isShot = false;
            ForgetInsertingShot(b);
            AddColorCount(b);
        }
    }
    StartRoutine(UnLosing());
    hasUnLost = true;
}

engine::Routine GameManager::UnLosing() {
    // Every ball on every path goes back by the same step, so the gaps between them are kept. The
    // step is scaled by frame time, which makes the total distance nearly independent of the frame
    // rate.
    for (float t = 0.0f; t < kPushBackSeconds; t += Time::deltaTime()) {
        const float step = kPushBackSpeed * Time::deltaTime();
        for (auto& chain : ballsOnPath) {
            for (Ball* b : chain) {
                b->distanceTravelled -= step;
                b->Move();
            }
        }
        co_await engine::NextFrame();
    }
    // Cleared only when the push-back is over, so a call to Lose during it returns early and opens
    // no second offer.
    gameLost = false;
    if (pauseButton != nullptr) pauseButton->SetActive(true);
}

// ---------------------------------------------------------------------------------------------
// Victory sequence

engine::Routine GameManager::VictoryDance(float lastBallDistance, int pathId) {
    events.Push(BoardEventType::VictoryStarted);
    if (gameMode != GameMode::Classic) {
        co_await engine::WaitSeconds(1.5f);
    } else if (pathId >= 0 && pathId < static_cast<int>(_Paths.size())) {
        // Final points: a trail runs from the last ball to the exit and every 1.5 units of the
        // track left becomes a label worth 10 more than the one before.
        const float L = _Paths[pathId].Length();
        engine::ParticleSystem* trail = nullptr;
        engine::GameObject* trailObject = nullptr;
        engine::Transform* parent = scenePivot != nullptr ? scenePivot : transform();
        if (particleManager != nullptr && particleManager->trailTemplate) {
            trail = particleManager->trailTemplate(parent);
            if (trail != nullptr) trailObject = trail->gameObject();
        }
        // Without a trail effect an empty object takes its place, so the code below can move and
        // destroy it without null tests.
        if (trailObject == nullptr) trailObject = engine::GameObject::Create("FinalTrail", parent);
        // The object is captured by value, so the lambda has to be made after trailObject has its
        // final value.
        auto place = [this, pathId, trailObject](float d) {
            Vector3 at = PathPoint(pathId, d);
            at.y = kTrailHeight;
            trailObject->transform()->SetPosition(at);
        };
        place(lastBallDistance);
        if (trail != nullptr) trail->Play();
        float last = lastBallDistance;
        // The first font size is chosen so that the labels grow to nearly full size at the exit.
        // With 10 units left there is room for 6 labels, so the first is 44 - 12 = 32 and the
        // sixth is 42. Long trails start at 20 instead.
        float font = kMaxFinalFont - 2.0f * std::floor((L - lastBallDistance) / kTrailStep);
        if (font < 21.0f) font = 20.0f;
        size_t c = 0;
        int points = kFirstFinalPoints;
        while (true) {
            // The parameter is the routine's own copy and serves as the trail's position from here
            // on; winLastBallDistance keeps the starting value.
            lastBallDistance += kTrailSpeed * Time::deltaTime();
            if (lastBallDistance > L) break;
            place(lastBallDistance);
            if (lastBallDistance > last + kTrailStep) {
                // A slow frame can pass several label points. A frame of 0.25 s covers 3.75 units:
                // two labels are placed, last moves on by 3.0 and the remaining 0.75 counts
                // towards the next one.
                const int k = static_cast<int>(std::floor((lastBallDistance - last) / kTrailStep));
                for (int j = 0; j < k; ++j) {
                    last += kTrailStep;
                    engine::Color top = engine::Color::white();
                    engine::Color bottom = engine::Color::white();
                    // Colours are used in pairs, top then bottom. Six entries give three gradients
                    // before starting over; an odd last entry has no partner, so that label is
                    // white.
                    if (c + 1 < finalPointColors.size()) {
                        top = finalPointColors[c];
                        bottom = finalPointColors[c + 1];
                    }
                    finalPointsShown.push_back(points);
                    const Vector3 at = PathPoint(pathId, last);
                    if (presenter->ShowFinalPoint(at, points, font, top, bottom)) {
                        // drawn by the board's presentation
                    } else if (mainCamera != nullptr) {
                        FinalPointUI::Show(ui::GameCanvas()->transform(), UIPointOf(at), points,
                                           font, top, bottom);
                    }
                    // The points are added whether or not a label could be drawn.
                    if (scoreManager != nullptr) scoreManager->AddFinalPoints(points);
                    font = std::min(font + 2.0f, kMaxFinalFont);
                    c += 2;
                    if (c >= finalPointColors.size()) c = 0;
                    points += kFinalPointsStep;
                }
            }
            co_await engine::NextFrame();
        }
        if (trail != nullptr) trail->Stop();
        // Lets HideUIRect slide the top bar away while the stopped trail gets another half second
        // before its object is destroyed.
        hasGatheredFinalPoints = true;
        co_await engine::WaitSeconds(0.5f);
        engine::Destroy(trailObject);
    } else {
        // Needed even with no trail to run: HideUIRect would otherwise wait forever in Classic
        // mode.
        hasGatheredFinalPoints = true;
    }

    // Progress.
    const int score = scoreManager != nullptr ? scoreManager->score : 0;
    // Kept before the save data moves on, so the win popup shows the level just finished and not
    // the next one.
    const int level = PlayerLevel();
    const int stars = scoreManager != nullptr ? scoreManager->StarsWon() : 1;
    if (SaveManager::playerData) {
        PlayerData& pd = *SaveManager::playerData;
        // The events and the tournament count the level before it is left behind; the save
        // below keeps their progress with the new level.
        Services().UpdateEventsWin(_GameData, stars, pd.tries == 1);
        Services().SendTournamentStars(stars);
        pd.leftDuringLastLevel = false;
        pd.level += 1;
        // Cleared only after the events call above, which uses tries to tell a first-try win.
        pd.tries = 0;
        pd.starChests += stars;
        // After the first level the stars just won are marked as already seen.
        if (level == 1) pd.lastSeenStarChests = pd.starChests;
        SaveManager::SavePlayerData();
    }
    if (!rangeStr.empty()) {
        BoardEvent scored;
        scored.type = BoardEventType::LevelScored;
        scored.value = score;
        scored.extra = stars;
        events.Push(scored);
        // Written now: the win popup opened below reports on its own.
        ReportAnalytics();
    }

    // Dim the board under the celebration.
    engine::GameObject* dim =
        engine::GameObject::Create("Dim", scenePivot != nullptr ? scenePivot : transform());
    auto* dimSprite = dim->AddComponent<engine::SpriteRenderer>();
    dimSprite->sortingOrder = 7;
    // Starts from shade 0; the loop below raises only the alpha.
    dimSprite->color = ui::Shade(0);
    {
        Vector3 centre = mainCamera != nullptr ? mainCamera->position() : Vector3::zero();
        centre.y = 2.0f;
        dim->transform()->SetPosition(centre);
        // Wide enough for any screen the board is framed for.
        dim->transform()->SetLocalScale(Vector3(200.0f, 1.0f, 200.0f));
    }
    events.Push(BoardEventType::VictoryDimmed);
    // Alpha rises by one per second, and the min makes it end at exactly 0.5 whatever the frame
    // rate.
    while (dimSprite->color.a < 0.5f) {
        dimSprite->color.a = std::min(dimSprite->color.a + Time::deltaTime(), 0.5f);
        co_await engine::NextFrame();
    }

    Vector3 centre = mainCamera != nullptr ? mainCamera->position() : Vector3::zero();
    if (particleManager != nullptr) {
        particleManager->PlayFireworks(Vector3(centre.x, 2.5f, centre.z));
    }
    events.Push(BoardEventType::VictoryFireworks);
    // The riding animal rolls in and cheers before the popup; the board's play is over, so the
    // extra wait changes nothing but when the popup opens.
    Shooter* rider = _Shooter != nullptr && _Shooter->HasAnimal() ? _Shooter : nullptr;
    if (rider != nullptr) {
        co_await rider->AnimalCelebrates(centre);
    } else {
        co_await engine::WaitSeconds(0.5f);
    }

    if (BoardPopups::installed != nullptr) {
        BoardPopups::installed->openWin(*this, level, score, stars);
    }
    // Started on the rider and not awaited, so the animal shrinks while the popup is open and this
    // routine can finish.
    if (rider != nullptr) rider->StartRoutine(rider->AnimalShrinksBack());
    if (firstLevels) {
        events.Push(BoardEventType::OnboardingStep, kOnboardingVictory);
        ReportAnalytics();
    }
    // Set last, once the save, the events and the popup have all been dealt with.
    victoryDanceDone = true;
}

engine::Routine GameManager::HideUIRect() {
    if (pauseButton != nullptr) pauseButton->SetActive(false);
    engine::RectTransform* bottom = bottomUIRect;
    if (bottom != nullptr) {
        const float h = bottom->sizeDelta.y;
        const float y0 = bottom->anchoredPosition.y;
        // t grows by 3 per second, so the slide takes about a third of a second. The loop stops
        // short of the full height, so the line after it sets the exact end position.
        for (float t = 0.0f; t < 1.0f; t += 3.0f * Time::deltaTime()) {
            bottom->anchoredPosition.y = y0 - h * t;
            co_await engine::NextFrame();
        }
        bottom->anchoredPosition.y = y0 - h;
    }
    // Other modes have no final points and never set the flag in VictoryDance, so waiting for it
    // there could hang this routine.
    if (gameMode == GameMode::Classic) {
        // The score stays in sight while the trail adds the final points.
        while (!hasGatheredFinalPoints)
            co_await engine::NextFrame();
    }
    engine::RectTransform* top = topUIRect;
    if (top != nullptr) {
        // Size and position are read after the wait, so the slide starts from where the bar is
        // now. It moves up, opposite to the bottom bar, and takes about half a second.
        const float h = top->sizeDelta.y;
        const float y0 = top->anchoredPosition.y;
        for (float t = 0.0f; t < 1.0f; t += 2.0f * Time::deltaTime()) {
            top->anchoredPosition.y = y0 + h * t;
            co_await engine::NextFrame();
        }
        top->anchoredPosition.y = y0 + h;
    }
}

}  // namespace pellix
