#include "board/GameManager.h"

#include <algorithm>
#include <cmath>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "balls/BonusManager.h"
#include "board/BoardSounds.h"
#include "board/ParticleManager.h"
#include "board/PauseManager.h"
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
    Track();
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

    PlayBoardSound(AudioManager::Sounds::Flow_Start, 0.6f);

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
            PlayBoardSound(AudioManager::Sounds::Flow_Start3, 0.6f);
            gameIntro = false;
        });
    } else {
        // A timer level's clock popup would start the timer game, which runs this same intro.
        runIntro([this] {
            PlayBoardSound(AudioManager::Sounds::Flow_Start3, 0.6f);
            PlayBoardSound(AudioManager::Sounds::Flow_Woosh, 0.4f);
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
    if (PauseManager::instance == nullptr) PauseManager::Create(this);
}

void GameManager::DisplayTime() {
    const int total = static_cast<int>(secondsLeft);
    const int minutes = total / 60;
    const int seconds = total % 60;
    timeText = std::to_string(minutes) + ":" + (seconds <= 9 ? "0" : "") + std::to_string(seconds);
}

void GameManager::ResumeGame() {
    // The back key resumes through the popup, which waits for its pop-in to finish.
    if (PauseManager::instance != nullptr) {
        PauseManager::instance->Continue();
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
// Spawning

bool GameManager::ShouldInstiateNewBalls(int p, float& entry, bool& checkRollback) {
    entry = 0.0f;
    checkRollback = false;
    if (_GameData.ballInitiated >= _ballTargets && gameMode != GameMode::Timer) {
        if (consecutiveCount[p] >= minConsecutive) return false;
        // The track's last run is too short: one more ball completes it.
        _ballTargets += 1;
        _ballsLeft += 1;
    }
    const std::vector<Ball*>& chain = ballsOnPath[p];
    if (chain.empty()) return true;
    const Ball* first = chain.front();
    const float D = _BallPool->ballDiameter;
    if (first->distanceTravelled <= D * 0.5f) return false;
    if (first->isStill || first->isRecoiling) {
        checkRollback = true;
        // The new ball enters at 0, away from a stopped first ball; when that ball is less than
        // a diameter in there is no room, and entering at 0 would put the new ball on top of
        // it (and, pushed on, ahead of it). It then enters touching it instead.
        if (first->distanceTravelled < D) entry = first->distanceTravelled - D;
    } else {
        entry = first->distanceTravelled - D;
    }
    return true;
}

void GameManager::InstantiateNewBalls() {
    for (int p = 0; p < _PathCount; ++p) {
        float entry = 0.0f;
        bool checkRollback = false;
        while (ShouldInstiateNewBalls(p, entry, checkRollback)) {
            ballsOnPathCount[p] += 1;
            _GameData.ballInitiated += 1;
            const int n = _GameData.ballInitiated;

            Ball* ball = _BallPool->GetBallFromPool();
            ballsOnPath[p].insert(ballsOnPath[p].begin(), ball);
            ball->onPath = true;
            ball->distanceTravelled = entry;
            ball->pathId = p;
            if (ballsOnPathContainer[p] != nullptr) {
                ball->trans->SetParent(ballsOnPathContainer[p]);
                ball->shadowTrans->SetParent(ballsOnPathContainer[p]);
            }
            PlaceSpawnedKind(ball, p, n);
            if (checkRollback) ShouldBallRollBack(p, 1);
        }
    }
}

void GameManager::PlaceSpawnedKind(Ball* ball, int p, int n) {
    if (isButterflyTuto && n < 4) {
        ball->SetColor(0);
        AddColorCount(ball);
        lastColor[p] = 0;
        consecutiveCount[p] += 1;
        return;
    }
    if (gameMode == GameMode::Butterfly &&
        std::find(butterflyIndexes.begin(), butterflyIndexes.end(), n) != butterflyIndexes.end()) {
        _BallPool->DressAsButterfly(ball);
        // The next coloured ball starts a new colour.
        consecutiveCount[p] = maxConsecutive;
        return;
    }
    if (n >= 9 && StaticData::usingBooster1) {
        _BallPool->DressAsBooster(ball, BallType::Tnt);
        StaticData::usingBooster1 = false;
        return;
    }
    if (n >= 16 && StaticData::usingBooster2) {
        _BallPool->DressAsBooster(ball, BallType::Paint);
        StaticData::usingBooster2 = false;
        return;
    }
    const int b = ChooseColor(p);
    ball->SetColor(b);
    if (_BonusManager != nullptr) _BonusManager->SetBallType(ball);
    AddColorCount(ball);
    lastColor[p] = b;
}

int GameManager::ChooseColor(int p) {
    const int c = consecutiveCount[p];
    const int L = lastColor[p];
    const int K = colorCount;
    int b = 0;
    if (c < minConsecutive) {
        if (c > 0) {
            b = L;
        } else if (firstLevels) {
            spawnedColorId = 0;
            b = 0;
        } else {
            if (K < 5 && _Shooter != nullptr && _Shooter->primaryBall != nullptr &&
                _Shooter->secondaryBall != nullptr) {
                b = Random::Range(0, 2) == 0 ? _Shooter->primaryBall->color
                                             : _Shooter->secondaryBall->color;
                // A special primary ball has no colour to match.
                if (b < 0 || b >= K) b = Random::Range(0, K);
            } else {
                b = Random::Range(0, K);
            }
            spawnedColorId += 1;
        }
        consecutiveCount[p] += 1;
        return b;
    }

    b = Random::Range(0, K);
    if (!firstLevels && spawnedColorId == 1 && K <= 4 && _Shooter != nullptr &&
        _Shooter->primaryBall != nullptr && _Shooter->secondaryBall != nullptr) {
        // The second run of the level is steered towards a ball the player holds.
        const int P = _Shooter->primaryBall->color;
        const int S = _Shooter->secondaryBall->color;
        if (L == P && S != L) {
            b = S;
        } else if (L == S && L != P) {
            b = P;
        }
        if (b < 0 || b >= K) b = Random::Range(0, K);
        spawnedColorId = 2;
    }
    if (firstLevels) {
        if (b != L || c >= maxConsecutive) {
            b = spawnedColorId + 1;
            if (b >= K) b = 0;
            spawnedColorId = b;
            consecutiveCount[p] = 1;
        } else {
            consecutiveCount[p] += 1;
        }
    } else if (b != L) {
        consecutiveCount[p] = 1;
        spawnedColorId += 1;
    } else {
        consecutiveCount[p] += 1;
        if (consecutiveCount[p] > maxConsecutive) {
            do {
                b = Random::Range(0, K);
            } while (b == L);
            consecutiveCount[p] = 1;
            spawnedColorId += 1;
        }
    }
    return b;
}

void GameManager::AddColorCount(Ball* ball) {
    if (ball->type != BallType::Normal && ball->type != BallType::Chain &&
        ball->type != BallType::Question) {
        return;
    }
    if (ball->color < 0 || ball->color >= static_cast<int>(countPerColors.size())) return;
    countPerColors[ball->color] += 1;
    if (std::find(colorsOnPaths.begin(), colorsOnPaths.end(), ball->color) == colorsOnPaths.end()) {
        colorsOnPaths.push_back(ball->color);
    }
}

void GameManager::RemoveColorCount(Ball* ball) {
    if (gameWon || ball->IsActiveRainbow()) return;
    // Colourless balls (boosters, butterflies) were never counted.
    if (ball->color < 0 || ball->color >= static_cast<int>(countPerColors.size())) return;
    const int before = countPerColors[ball->color];
    countPerColors[ball->color] -= 1;
    if (before == 1) {
        auto it = std::find(colorsOnPaths.begin(), colorsOnPaths.end(), ball->color);
        if (it != colorsOnPaths.end()) {
            colorsOnPaths.erase(it);
            if (_Shooter != nullptr) _Shooter->CheckBallsColors(ball->color);
        }
    }
}

int GameManager::GetShooterColor() {
    const int n = static_cast<int>(colorsOnPaths.size());
    if (n > 0) {
        int i = Random::Range(0, n);
        if (firstLevels && n > 1) {
            while (i == lastShooterColor)
                i = Random::Range(0, n);
        }
        lastShooterColor = i;
        return colorsOnPaths[i];
    }
    int a = Random::Range(0, colorCount);
    if (firstLevels) {
        while (a == lastShooterColor)
            a = Random::Range(0, colorCount);
    }
    lastShooterColor = a;
    return a;
}

// ---------------------------------------------------------------------------------------------
// Chain motion

void GameManager::MoveBalls() {
    for (int p = 0; p < _PathCount; ++p) {
        std::vector<Ball*>& chain = ballsOnPath[p];
        const int n = static_cast<int>(chain.size());
        float leadDistance = 0.0f;
        int start = 0;
        if (n > 1 && chain[0]->isShot) {
            Ball* pusher = chain[1];
            leadDistance = pusher->distanceTravelled;
            pusher->ActiveBallMove();
            chain[0]->PassiveBallMove(nullptr, nullptr);
            if (n == 2 && !pusher->inPool && chain.back() == pusher) CheckFurthestBall(pusher);
            start = 2;
        }
        // A match made while moving (a settling shot, a roll-back arrival) shortens the chain
        // under this loop, so its length is read again for every ball.
        for (int i = start; i < static_cast<int>(chain.size()); ++i) {
            Ball* ball = chain[i];
            leadDistance = ball->distanceTravelled;
            if (i == 0) {
                ball->ActiveBallMove();
            } else {
                ball->PassiveBallMove(chain[i - 1], i >= 2 ? chain[i - 2] : nullptr);
            }
            if (!ball->inPool && i == static_cast<int>(chain.size()) - 1) CheckFurthestBall(ball);
        }
        AdjustSpeed(n > 0 ? leadDistance : 0.0f, p);
    }
}

void GameManager::AdjustSpeed(float d, int p) {
    const float L = _Paths[p].Length();
    if (d < fastSpeedPercent * L) {
        speed[p] = initBoostCompleted ? SpeedValue(Speed::Fast) : SpeedValue(Speed::Start);
    } else if (d < normalSpeedPercent * L) {
        speed[p] = SpeedValue(Speed::Normal);
        initBoostCompleted = true;
    } else {
        speed[p] = SpeedValue(Speed::Slow);
    }
}

void GameManager::CheckFurthestBall(Ball* lead) {
    if (lead->type != BallType::Butterfly && ratePerformance != nullptr) {
        ratePerformance->SetFurthestPoint(lead->distanceTravelled);
    }
    const int p = lead->pathId;
    const float L = _Paths[p].Length();
    if (lead->distanceTravelled <= L - 0.3f * _BallPool->ballDiameter) return;
    events.Push({.type = BoardEventType::ChainReachedExit,
                 .kind = lead->type,
                 .pathId = static_cast<int8_t>(p),
                 .color = lead->color,
                 .position = lead->position});
    if (gameMode == GameMode::Butterfly && lead->type == BallType::Butterfly) {
        AnimateButterfly(p);
        std::vector<Ball*>& chain = ballsOnPath[p];
        auto it = std::find(chain.begin(), chain.end(), lead);
        if (it != chain.end()) {
            chain.erase(it);
            ballsOnPathCount[p] -= 1;
        }
        _BallPool->PutBallBackToPool(lead);
        return;
    }
    if (gameMode == GameMode::Butterfly && gameWon) return;
    Lose();
}

int GameManager::IndexOnPath(const Ball* ball) const {
    const std::vector<Ball*>& chain = ballsOnPath[ball->pathId];
    for (int i = 0; i < static_cast<int>(chain.size()); ++i) {
        if (chain[i] == ball) return i;
    }
    return -1;
}

namespace {

// A segment walk stops at the next ball that heads a segment of its own.
bool HeadsSegment(const Ball* b) {
    return b->isStill || b->isFirstRollingBack || b->isFirstRecoilingBack;
}

}  // namespace

void GameManager::ShouldBallRollBack(Ball* ball) {
    ShouldBallRollBack(ball->pathId, IndexOnPath(ball));
}

void GameManager::ShouldBallRollBack(int p, int index) {
    std::vector<Ball*>& chain = ballsOnPath[p];
    const int n = static_cast<int>(chain.size());
    if (index <= 0 || index >= n) return;
    Ball* F = chain[index];
    if (F->isRecoiling) return;
    const Ball* G = chain[index - 1];
    const bool differ = (F->color != G->color && !F->IsActiveRainbow() && !G->IsActiveRainbow()) ||
                        F->type == BallType::Question || G->type == BallType::Question || G->isShot;
    if (differ) {
        if (F->isFirstRollingBack) {
            F->isFirstRollingBack = false;
            F->isStill = true;
            F->isRollingBack = false;
            for (int i = index + 1; i < n && !HeadsSegment(chain[i]); ++i) {
                chain[i]->isRollingBack = false;
            }
        }
        return;
    }
    if (F->isStill || F->isFirstRecoilingBack) {
        F->isStill = false;
        F->isFirstRecoilingBack = false;
        F->isFirstRollingBack = true;
        F->isRollingBack = true;
        F->isRecoiling = false;
        for (int i = index + 1; i < n && !HeadsSegment(chain[i]); ++i) {
            chain[i]->isRollingBack = true;
            chain[i]->isRecoiling = false;
        }
    }
}

void GameManager::StartRecoil(Ball* ball) {
    std::vector<Ball*>& chain = ballsOnPath[ball->pathId];
    const int n = static_cast<int>(chain.size());
    const int index = IndexOnPath(ball);
    if (index < 0) return;
    for (int i = index + 1; i < n && !HeadsSegment(chain[i]); ++i)
        chain[i]->Recoil(false);
    for (int i = index; i >= 0; --i) {
        Ball* b = chain[i];
        if (b->isStill || i == 0 || b->isFirstRollingBack) {
            b->Recoil(true);
            break;
        }
        b->Recoil(false);
    }
}

void GameManager::SpreadRecoilDown(Ball* ball, float timeLeft) {
    std::vector<Ball*>& chain = ballsOnPath[ball->pathId];
    const int index = IndexOnPath(ball);
    for (int i = index - 1; i >= 0; --i) {
        Ball* b = chain[i];
        if (i == 0 || b->isStill || b->isFirstRollingBack || b->isFirstRecoilingBack) {
            b->SpreadedRecoil(timeLeft);
            break;
        }
        b->Recoil(false);
    }
}

void GameManager::CheckBallAboveDestroy(int p, int index) {
    std::vector<Ball*>& chain = ballsOnPath[p];
    const int n = static_cast<int>(chain.size());
    if (n == 0 || index < 0 || index >= n) return;
    Ball* F = chain[index];
    if (index == 0) {
        if (_GameData.ballInitiated == _ballTargets) {
            F->isStill = false;
            // A shot still turning in has to take its slot and be counted, not just stop.
            if (F->isShot) SettleInsertingShot(F);
            F->isRollingBack = false;
            F->isFirstRollingBack = false;
            if (F->isRecoiling) F->Recoil(true);
        } else {
            F->activeBallFreezeThisFrame = true;
        }
    }
    if (F->isRecoiling) {
        F->isRecoiling = false;
        F->isStill = true;
        for (int i = index + 1; i < n && !HeadsSegment(chain[i]); ++i) {
            chain[i]->isRecoiling = false;
        }
    } else if (F->isRollingBack) {
        F->isFirstRollingBack = true;
    } else {
        F->isStill = true;
    }
    ShouldBallRollBack(p, index);
}

// ---------------------------------------------------------------------------------------------
// Input

void GameManager::ProcessInput() {
    if (engine::Input::touchCount() == 0) {
        fingerState = FingerState::Off;
        return;
    }
    const engine::Touch touch = engine::Input::GetTouch(0);
    switch (touch.phase) {
        case engine::TouchPhase::Began:
            fingerState = FingerState::Down;
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Canceled:
            fingerState = FingerState::Up;
            break;
        default:
            fingerState = FingerState::Hold;
            break;
    }
    fingerPosition = touch.position;
    if (uiBtnPressed) {
        if (fingerState == FingerState::Up) uiBtnPressed = false;
        return;
    }
    if (mainCamera != nullptr) {
        fingerWorldPosition = mainCamera->ScreenToWorldPoint(Vector3(fingerPosition));
    }
    fingerWorldPosition.y = 0.0f;

    switch (fingerState) {
        case FingerState::Down:
            firstTouchOnShooter = fingerOnShooter(fingerWorldPosition);
            if (firstTouchOnShooter != -1) return;
            Aim();
            return;
        case FingerState::Hold:
            if (firstTouchOnShooter != -1) return;
            Aim();
            return;
        case FingerState::Up:
            if (firstTouchOnShooter == -1) {
                _Shooter->Shoot(fingerWorldPosition);
            } else if (fingerOnShooter(fingerWorldPosition) == firstTouchOnShooter) {
                if (firstTouchOnShooter != _Shooter->currentPlaform) {
                    _Shooter->SwitchPlatform(firstTouchOnShooter);
                } else if (PlayerLevel() > 1) {
                    _Shooter->SwitchBall();
                }
            }
            return;
        case FingerState::Off:
            return;
    }
}

void GameManager::Aim() {
    if (_Shooter->isSlider) SetShooterOnSlider();
    _Shooter->LookAt(fingerWorldPosition);
    _Shooter->SetShooterBallShadows();
}

int GameManager::fingerOnShooter(Vector3 point) const {
    if (_Shooter != nullptr && _Shooter->isSlider) {
        return Vector3::Distance(_Shooter->trans->position(), point) < 1.0f ? 0 : -1;
    }
    for (int i = 0; i < static_cast<int>(shooterPlatforms.size()); ++i) {
        if (Vector3::Distance(shooterPlatforms[i]->trans->position(), point) < 0.85f) return i;
    }
    return -1;
}

Vector3 GameManager::NearestPointOnLine(Vector3 linePoint, Vector3 lineDir, Vector3 point) {
    const Vector3 u = lineDir.magnitude() > 0.00001f ? lineDir.normalized() : Vector3::zero();
    return linePoint + u * Vector3::Dot(point - linePoint, u);
}

void GameManager::SetShooterOnSlider() {
    const Vector3 origin = shooterPlatforms[0]->trans->position();
    Vector3 pos = NearestPointOnLine(origin, vectorSlider, fingerWorldPosition);
    const Vector3 off = pos - origin;
    if (off.magnitude() > maxSliderDistance) pos = origin + off.normalized() * maxSliderDistance;
    _Shooter->posOnSlider = pos;
    _Shooter->trans->SetPosition(pos + _Shooter->sliderPaddingTop);
}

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

// MoveShots, Shoot, CheckMatchFrom and ProcessBooster live with the shot, matching and bonus
// code (GameManagerShots.cpp, GameManagerMatching.cpp, GameManagerBonus.cpp).

// AnimateButterfly and Lose live with the modes and the outcome (GameManagerModes.cpp,
// GameManagerOutcome.cpp).

}  // namespace pellix
