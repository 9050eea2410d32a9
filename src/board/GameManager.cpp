#include "board/GameManager.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "balls/BonusManager.h"
#include "board/BoardPopups.h"
#include "board/ParticleManager.h"
#include "board/ScoreManager.h"
#include "board/Shooter.h"
#include "board/ShooterPlatform.h"
#include "data/SaveManager.h"
#include "difficulty/RatePerformance.h"
#include "engine/core/Numbers.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderable.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "services/NimbrelManager.h"
#include "settings/StaticData.h"

namespace pellix {

using engine::Random;
using engine::Time;
using engine::Vector3;

namespace {

int PlayerLevel() {
    return SaveManager::playerData ? SaveManager::playerData->level : 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Engine hooks

void GameManager::Awake() {
    SceneStart();
}

void GameManager::Start() {
    LevelStart();
}

void GameManager::Update() {
    FrameStep();
}

void GameManager::LateUpdate() {
    // After the step and the routines: the frame's analytics rows.
    ReportAnalytics();
}

void GameManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Scene start, level start

void GameManager::SceneStart() {
    instance = this;

    const engine::Vector2 screen(static_cast<float>(engine::Screen::width()),
                                 static_cast<float>(engine::Screen::height()));
    screenPx = screen;
    screenSizeUI = engine::Vector2(screen.y > 0.0f ? screen.x / screen.y * 1000.0f : 0.0f, 1000.0f);

    firstLevels = PlayerLevel() < 3;
    if (bottomUIbar != nullptr) bottomUIbar->SetActive(!firstLevels);

    if (SaveManager::playerData) {
        SaveManager::playerData->tries += 1;
        SaveManager::playerData->leftDuringLastLevel = true;
        SaveManager::SavePlayerData();
    }
    lastChanceCount = 0;
    // The riding animal's light, as on the home screen it came from.
    if (std::optional<engine::Color> ambient = Services().AmbientLight()) {
        engine::RenderSettings::ambientLight = *ambient;
    }
    Track();
    ReportAnalytics();
}

BoardServices& GameManager::Services() {
    return instance != nullptr && instance->services != nullptr ? *instance->services
                                                                : BoardServices::Default();
}

std::string GameManager::RemoteConfig(const std::string& key) {
    return Services().RemoteConfig(key);
}

void GameManager::ApplyRemoteSpeed(const char* key, Speed s) {
    const std::string text = RemoteConfig(key);
    if (text.empty()) return;
    // A value that is not a number leaves the built-in speed: the level must still start.
    if (auto v = engine::ParseFloat(text)) SpeedValue(s) = *v;
}

void GameManager::LevelStart() {
    if (started_ || !boardBuilt) return;
    started_ = true;

    // The difficulty grade shapes the rules and the speed table; it runs before the remote
    // speeds so that a remotely tuned speed still wins over the built-in table.
    AdjustDifficulty();

    ApplyRemoteSpeed("speed_slow", Speed::Slow);
    ApplyRemoteSpeed("speed_normal", Speed::Normal);

    countPerColors.assign(std::max<size_t>(ballColors.size(), 1), 0);
    _PathCount = static_cast<int>(_Paths.size());

    _GameData = GameData{};

    _BallPool->InitializePool();
    checkStep = _BallPool->ballDiameter / 5.0f;

    InitializePaths();
    _Shooter->Initialize();
    if (scoreManager != nullptr) scoreManager->Initialize(_ballTargets);

    speed.assign(2, SpeedValue(Speed::Start));
    rollBackSpeed = SpeedValue(Speed::RollBack);
    recoilSpeed = SpeedValue(Speed::Recoil);
    reverseSpeed = SpeedValue(Speed::Reverse);

    uiBtnPressed = false;
    isShooterTuto = false;

    events.Push(BoardEventType::LevelStarted);

    const int level = PlayerLevel();
    auto runIntro = [this](std::function<void()> done) {
        if (particleManager != nullptr) {
            particleManager->LaunchGameIntro(std::move(done));
        } else {
            done();
        }
    };
    if (level == 2) {
        // The shooter tutorial runs the level: no intro, and the two held balls differ.
        isShooterTuto = true;
        gameIntro = false;
        while (_Shooter->secondaryBall->color == _Shooter->primaryBall->color) {
            _Shooter->secondaryBall->SetColor(GetShooterColor());
        }
    } else if (level == 1 || isButterflyTuto) {
        runIntro([this] {
            events.Push(BoardEventType::IntroEnded, 1);
            gameIntro = false;
        });
    } else {
        // A timer level's clock popup would start the timer game, which runs this same intro.
        runIntro([this] {
            events.Push(BoardEventType::IntroEnded, 2);
            gameIntro = false;
        });
    }
    StartModesAndPrompts();
}

// ---------------------------------------------------------------------------------------------
// Rules

void GameManager::SetSpeedPercents(float fast, float normal) {
    fastSpeedPercent = fast > 0.05f ? fast : 0.05f;
    normalSpeedPercent = std::max(normal, fastSpeedPercent);
}

void GameManager::SetBallRules(int count, int colors, int min, int max) {
    colorCount = colors > 2 ? colors : 2;
    // More colours than the board has materials for would index past the colour tables.
    if (!ballColors.empty()) colorCount = std::min(colorCount, static_cast<int>(ballColors.size()));
    minConsecutive = min > 1 ? min : 1;
    maxConsecutive = max > min ? max : min;
    // A raw minimum below 1 must not leave the longest run shorter than the shortest one.
    maxConsecutive = std::max(maxConsecutive, minConsecutive);
    _ballTargets = count;
    _ballsLeft = count;
}

void GameManager::InitializePaths() {
    const int n = _PathCount;
    ballsOnPath.assign(n, {});
    // Every ball of the pool may end up on one track: reserving now keeps spawning free of
    // allocation during play.
    const size_t capacity = _BallPool != nullptr ? _BallPool->poolBalls.size() + 8 : 64;
    for (auto& list : ballsOnPath)
        list.reserve(capacity);
    ballsBeingShot.reserve(capacity);
    ballsToDestroy.reserve(capacity);
    ballsOnPathContainer.assign(n, nullptr);
    for (int p = 0; p < n; ++p) {
        if (ballsContainer != nullptr) {
            engine::GameObject* go =
                engine::GameObject::Create("Path_" + std::to_string(p), ballsContainer);
            ballsOnPathContainer[p] = go->transform();
        }
    }
    tracksAtOrigin = true;
    for (engine::Transform* t : ballsOnPathContainer) {
        for (engine::Transform* up = t; up != nullptr; up = up->parent()) {
            if (up->localPosition() != Vector3::zero() ||
                up->localRotation() != engine::Quaternion::identity() ||
                up->localScale() != Vector3::one()) {
                tracksAtOrigin = false;
            }
        }
        if (t == nullptr) tracksAtOrigin = false;
    }
    ballsOnPathCount.assign(n, 0);
    pathReversing.assign(n, false);
    consecutiveCount.assign(n, 0);
    lastColor.assign(n, 0);
    pathsSlowed = false;
    pathsFrozen = false;
}

void GameManager::AdjustDifficulty() {
    const int r =
        SaveManager::playerData ? std::clamp(SaveManager::playerData->difficulty, 0, 4) : 0;
    fastSpeedPercent = std::min(fastSpeedPercent + 0.06f * r, 0.6f);
    normalSpeedPercent = std::min(normalSpeedPercent + 0.04f * r, 0.95f);
    if (r >= 3) {
        minConsecutive -= 1;
        maxConsecutive -= 1;
        if (r == 4) {
            colorCount += 1;
            if (!ballColors.empty()) {
                colorCount = std::min(colorCount, static_cast<int>(ballColors.size()));
            }
        }
    }
    minConsecutive = std::max(minConsecutive, 1);
    maxConsecutive = std::max(maxConsecutive, minConsecutive);
    SpeedValue(Speed::Normal) = 0.5f + 0.03f * r;
    SpeedValue(Speed::Fast) = 2.2f + 0.15f * r;
    SpeedValue(Speed::RollBack) = 3.0f + 0.2f * r;
    SpeedValue(Speed::Recoil) = -2.5f - 0.1f * r;
}

void GameManager::PauseGame() {
    if (isShooterTuto) return;
    gamePaused = true;
    pausePopupOpen = true;
    if (BoardPopups::installed != nullptr) BoardPopups::installed->openPause(*this);
}

void GameManager::DisplayTime() {
    const int total = static_cast<int>(secondsLeft);
    const int minutes = total / 60;
    const int seconds = total % 60;
    timeText = std::to_string(minutes) + ":" + (seconds <= 9 ? "0" : "") + std::to_string(seconds);
}

void GameManager::ResumeGame() {
    // The back key resumes through the popup, which waits for its pop-in to finish.
    if (BoardPopups::installed != nullptr && BoardPopups::installed->resumeThroughPause()) {
        return;
    }
    pausePopupOpen = false;
    gamePaused = false;
}

// ---------------------------------------------------------------------------------------------
// Frame step

void GameManager::SpinPrimaryBall() {
    if (_Shooter != nullptr) _Shooter->RotatePrimaryBall();
}

void GameManager::FrameStep() {
    if (!started_) return;
    // The balls drawn rolling get their visuals' turns in groups, the last when the step is
    // over: a board nobody draws has no roll to gather.
    RollBatchScope gatherRolls(rolls, spinDrawn && _BallPool != nullptr);
    if (gameLost || gameWon) {
        SpinPrimaryBall();
        if (gameWon && gameMode == GameMode::Butterfly && butterflyReached < butterflyTarget) {
            ProcessInput();
            MoveShots();
            MoveBalls();
        }
        return;
    }
    if (engine::Input::backKeyPressed()) {
        ++backKeyPresses;
        if (isShooterTuto) {
            // the tutorial owns the board
        } else if (!gamePaused) {
            PauseGame();
        } else if (pausePopupOpen) {
            ResumeGame();
        }
        return;
    }
    if (gamePaused || gameIntro) {
        // The held ball keeps turning under the intro animation.
        if (gameIntro && !gamePaused) SpinPrimaryBall();
        return;
    }
    if (!isShooterTuto) {
        InstantiateNewBalls();
        if (_BonusManager != nullptr) _BonusManager->BonusManagerUpdate();
        ProcessInput();
        MoveShots();
        MoveBalls();
    } else if (!initBoostCompleted) {
        InstantiateNewBalls();
        MoveBalls();
    }
    SpinPrimaryBall();
}

// ---------------------------------------------------------------------------------------------
// App events

void GameManager::ApplyLosePotentialLife() {
    Services().LosePotentialLife();
}

void GameManager::OnApplicationPause(bool paused) {
    if (paused) ApplyLosePotentialLife();
}

void GameManager::OnApplicationFocus(bool focused) {
    if (!focused) ApplyLosePotentialLife();
}

// ---------------------------------------------------------------------------------------------
// Shots, matching and the outcome arrive with their own features; until then the board keeps
// their call sites and the simplest sound behaviour.

// The systems of the step live in files of their own: spawning (GameManagerSpawning.cpp), chain
// motion (GameManagerMotion.cpp), input and the shooter (GameManagerInput.cpp), shots
// (GameManagerShots.cpp), matching (GameManagerMatching.cpp), bonuses (GameManagerBonus.cpp,
// BonusManagerTimed.cpp, BallKinds.cpp).

// AnimateButterfly and Lose live with the modes and the outcome (GameManagerModes.cpp,
// GameManagerOutcome.cpp).

}  // namespace pellix
