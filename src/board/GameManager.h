#pragma once
// The controller of one level: owns the chains, the speed table, the level flags and the colour
// bookkeeping, and runs the board's frame step (spawning, input, chain motion).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "balls/ChainContext.h"
#include "board/AutomaticAim.h"
#include "board/BoardAnalytics.h"
#include "board/BoardServices.h"
#include "board/BoardState.h"
#include "board/GameData.h"
#include "board/GameMode.h"
#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/path/VertexPath.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Curve.h"

namespace pellix::engine {
class Camera;
class GameObject;
class RectTransform;
class Transform;
}  // namespace pellix::engine

namespace pellix {

class Ball;
class BallPool;
class BonusManager;
class Shooter;
class ShooterPlatform;
class ScoreManager;
class ParticleManager;
class RatePerformance;

class GameManager : public engine::Behaviour,
                    public ChainContext,
                    public LevelRules,
                    public SpawnState,
                    public ShotState,
                    public InputState,
                    public BoardCounters,
                    public LevelFlags {
public:
    enum class Speed : int {
        Start = 0,
        Normal = 1,
        Fast = 2,
        Slow = 3,
        Shot = 4,
        Rot = 5,  // never read
        RollBack = 6,
        Recoil = 7,
        Reverse = 8,
    };
    using FingerState = pellix::FingerState;

    static inline GameManager* instance = nullptr;

    GameManager() = default;
    // The scene's wiring, in place before the scene-start step runs.
    GameManager(BallPool* pool, BonusManager* bonus, ScoreManager* score, ParticleManager* effects,
                RatePerformance* rating, engine::Transform* balls, engine::Transform* shots,
                engine::GameObject* bottomBar, const BoardSetup& setup = {})
        : scoreManager(score),
          particleManager(effects),
          ratePerformance(rating),
          bottomUIbar(bottomBar) {
        ballsContainer = balls;
        ballsBeingShotContainer = shots;
        _BallPool = pool;
        _BonusManager = bonus;
        if (setup.services != nullptr) services = setup.services;
        if (setup.presenter != nullptr) presenter = setup.presenter;
    }

    // The game around the board and the board's presentation (defaults when none is given).
    BoardServices* services = &BoardServices::Default();
    BoardPresenter* presenter = &BoardPresenter::Default();
    // The services of the board in play, or the defaults when there is none.
    static BoardServices& Services();

    // The state lives in the plain structs GameManager is made of: ChainContext (the tracks,
    // the chains and their speeds, the pool, the frame's events: what the balls see),
    // LevelRules, SpawnState, ShotState, InputState, BoardCounters and LevelFlags (BoardState.h).

    // --- Speeds ---
    std::array<float, 9> speedValues = DefaultSpeedValues();

    // --- Shooter (wired by the board builder) ---
    engine::Camera* mainCamera = nullptr;
    std::vector<ShooterPlatform*> shooterPlatforms;
    int shooterCount = 1;  // platforms, 1 or 2
    Shooter* _Shooter = nullptr;

    // --- Collaborators (wired by the board scene) ---
    ScoreManager* scoreManager = nullptr;
    ParticleManager* particleManager = nullptr;
    RatePerformance* ratePerformance = nullptr;
    // --- Screen ---
    engine::Vector2 screenPx;
    engine::Vector2 screenSizeUI;

    std::string levelStr;
    std::string rangeStr;

    // --- Board UI read by the builder and the modes ---
    engine::GameObject* bottomUIbar = nullptr;  // hidden in the first levels
    std::string butterflyTargetText;            // the top bar's butterfly target
    std::string timeText;                       // the top bar's clock (Timer mode)

    // The life rule applied when the app is left mid-level (the board's services).
    static void ApplyLosePotentialLife();
    // Remote configuration lookup; empty text when the key is absent (the board's services).
    static std::string RemoteConfig(const std::string& key);

    static constexpr std::array<float, 9> DefaultSpeedValues() {
        // Start, Normal, Fast, Slow, Shot, Rot (unused), RollBack, Recoil, Reverse
        return {20.0f, 0.5f, 2.2f, 0.2f, 20.0f, 0.0f, 3.0f, -2.5f, 0.6f};
    }
    float SpeedValue(Speed s) const { return speedValues[static_cast<int>(s)]; }
    float& SpeedValue(Speed s) { return speedValues[static_cast<int>(s)]; }

    // Engine hooks: scene start, level start, frame step, app focus.
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Scene-start and level-start steps, callable on their own by tests.
    void SceneStart();
    void LevelStart();
    void FrameStep();

    // --- Rules ---
    void SetSpeedPercents(float fast, float normal);
    void SetBallRules(int count, int colors, int min, int max);
    void InitializePaths();
    void AdjustDifficulty();
    void PauseGame();
    // Shows secondsLeft as m:ss in the top bar.
    void DisplayTime();
    // Stand-in for the pause popup closing (it clears the pause).
    void ResumeGame();

    // --- Spawning and colours ---
    void InstantiateNewBalls();
    bool ShouldInstiateNewBalls(int p, float& entry, bool& checkRollback);
    void AddColorCount(Ball* ball) final;
    void RemoveColorCount(Ball* ball);
    int GetShooterColor();
    int ChooseColor(int p);

    // --- Chain motion ---
    void MoveBalls();
    void AdjustSpeed(float distanceTravelled, int pathId);
    void CheckFurthestBall(Ball* lead);
    void ShouldBallRollBack(int p, int index);
    void ShouldBallRollBack(Ball* ball) final;
    void StartRecoil(Ball* ball) final;
    void SpreadRecoilDown(Ball* ball, float timeLeft) final;
    void CheckBallAboveDestroy(int p, int index);
    int IndexOnPath(const Ball* ball) const;

    // --- Input and shooter ---
    void ProcessInput();
    int fingerOnShooter(engine::Vector3 point) const;
    void SetShooterOnSlider();
    // Desktop: with no touch, the aim follows a hovering mouse (the slider's shooter moves
    // towards it at a set speed); a click fires through the touch path as a tap would.
    void HoverAim();
    static engine::Vector3 NearestPointOnLine(engine::Vector3 linePoint, engine::Vector3 lineDir,
                                              engine::Vector3 point);
    void OnApplicationPause(bool paused);
    void OnApplicationFocus(bool focused);

    // --- Calls into the shot, matching and outcome work (filled in with those features) ---
    void MoveShots();
    void Shoot(Ball* ball, engine::Vector3 direction);
    void CheckMatchFrom(Ball* ball, bool fromShot) final;
    void ProcessBooster(Ball* booster, Ball* touching) final;
    void AnimateButterfly(int p);
    void Lose();
    // Butterfly mode: true while a butterfly is still on a track or still to enter.
    bool ButterfliesLeft() const;
    // A butterfly level that can no longer release its target is lost; a continue would not
    // bring an escaped butterfly back, so the lose popup opens without the offer.
    void LoseOutOfButterflies();

    // --- Shots, insertion, matching, special balls and the win test ---
    AutomaticAim _AM;

    void MoveShotBalls() { MoveShots(); }
    void ProcessShotBall(Ball* shot);
    // Touch test without tunnels, the ball size scaled by `coeff` (the mega fireball's reach).
    bool IsTouchingBall(engine::Vector3 point, const Ball* ball, float coeff) const;
    // Touch test of every other shot: a ball passing under a crossing cannot be hit.
    bool IsTouchingBall(engine::Vector3 point, const Ball* ball) const;
    void DestroyShotBall(Ball* shot);
    void DiscardShotsInFlight();
    void CheckInsertShot(Ball* justInserted) final;
    bool IsMatchHere(int from, int p, Ball* initBall, bool justInserted);
    static bool EndSearchDownAtBall(const Ball* ball);
    bool DestroyBall(Ball* ball);
    void ClearQuestionBall(int p, int index);
    void BombBlast(engine::Vector3 position, float coef);
    void WaitOneFrameAndBlastBomb(engine::Vector3 position);
    void ReversePath(int p);
    void SlowPaths();
    void FreezePaths();
    void SetMainBallType(int n);
    bool HasWon() const;
    void Win(float lastBallDistance, int pathId);
    void WinButterfly();
    void ReleaseButterfly(int p);
    // An inserting shot whose pivot ball is gone takes its slot at once.
    void SettleInsertingShot(Ball* shot) final;
    void SettleShotsAround(const Ball* leaving);
    void ForgetInsertingShot(const Ball* shot) final;
    // Board point (y = 0) of track p at distance d, held to the track's two ends.
    engine::Vector3 PathPoint(int p, float d) const final;
    void CountMarkerCleared(BallType kind) final;
    // Localisation terms of the names shown when a bonus ball goes off.
    std::string reverseLoc = "Reverse", slowLoc = "Slow", freezeLoc = "Freeze";
    std::string multicolorLoc = "Multicolor", fireballLoc = "Fireball", sniperLoc = "Sniper";
    // The latest bonus name the board's texts are asked to show, where, and how many so far.
    const std::string* bonusText = nullptr;
    engine::Vector3 bonusTextPosition;
    int bonusTextRequests = 0;
    engine::Routine BlastBombNextFrame(engine::Vector3 position);
    engine::Routine ReverseTimer(int p);
    engine::Routine SlowTimer();
    engine::Routine FreezeTimer();

    // --- Level outcome, the extra modes and the board prompts (GameManagerOutcome.cpp,
    // GameManagerModes.cpp) ---
    engine::Transform* scenePivot = nullptr;     // the victory effects and the dimming live here
    engine::RectTransform* topUIRect = nullptr;  // slid away after a win
    engine::RectTransform* bottomUIRect = nullptr;
    // Used in pairs (top, bottom) by the final-point labels.
    std::vector<engine::Color> finalPointColors;
    std::string victoryLoc = "victory";
    engine::RectTransform* butterflyTargetImgRect = nullptr;  // the top bar's counter icon
    // The pop-in of the board's small popups (the quit confirmation).
    engine::Curve bloopPopupAC = engine::Curve::PopIn();
    // The points of every final-point label shown so far, in order.
    std::vector<int> finalPointsShown;
    // The board prompts' hand (level 1, butterfly tutorial, two platforms) while one is shown.
    engine::GameObject* tutorialHand = nullptr;
    engine::GameObject* pauseButton = nullptr;  // hidden while the level is lost or won

    // The board's design events (the board's services).
    static void DesignEvent(const std::string& name, float value);
    void Track();
    void TrackWin();
    void TrackLose();
    // The onboarding steps of the first levels: a shot launched, a junction test without a
    // match (each after its counter moved; Shoot counts totalShot). A match made by a settling
    // shot is its ShotMatched event.
    void TrackShotLaunched();
    void TrackNoMatch();
    // Writes the analytics rows of the events so far (BoardAnalytics). The board calls it after
    // its step and at the end of the calls that report (scene start, a win, a final loss, a
    // bonus spent).
    void ReportAnalytics();
    void UnLose();
    engine::Routine UnLosing();
    engine::Routine VictoryDance(float lastBallDistance, int pathId);
    engine::Routine HideUIRect();
    // Level start of the modes and prompts: the shooter tutorial, the butterfly opening, the
    // clock, the hands.
    void StartModesAndPrompts();
    void StartTimerGame();
    engine::Routine ClockRoutine();
    engine::Routine AnimateButterflyRoutine(int p);
    engine::Routine WaitLastButterfly();
    engine::Routine DestroyAllBallsOnPath(int p);
    engine::Routine ButterflyStartAnimation();
    engine::Routine ShowFirstHandClick();
    engine::Routine ShowFirstHandClickButterfly();
    engine::Routine ShowDoublePlatformTuto();
    // Index of the level-1 prompt's target ball on track 0, or -1.
    int FindFirstHandTarget() const;
    // Canvas point (canvas units of a 1000-high canvas) of a board point.
    engine::Vector2 UIPointOf(engine::Vector3 world) const;

private:
    BoardAnalytics analytics_;
    void PlaceSpawnedKind(Ball* ball, int p, int n);
    void Aim();
    void SpinPrimaryBall();
    void ApplyRemoteSpeed(const char* key, Speed s);
    bool started_ = false;
};

}  // namespace pellix
