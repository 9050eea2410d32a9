#pragma once
// The level controller's state as plain data, split by who reads it. GameManager is made of these
// (with ChainContext, what the balls see), so every field keeps its name on the board's public
// face; a system or a test that needs one part can take just that struct.
#include <array>
#include <cstdint>
#include <vector>

#include "board/GameData.h"
#include "board/GameMode.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace pellix::engine {
class Transform;
}

namespace pellix {

class Ball;

// The level's rules, set by the board builder before the first frame and then only read
// (spawning, the modes, the bot).
struct LevelRules {
    int colorCount = 2;                     // colours in play, 1..the configured colours
    int minConsecutive = 1;                 // shortest colour run spawned, 1 <= min <= max
    int maxConsecutive = 1;                 // longest colour run spawned
    float fastSpeedPercent = 0.05f;         // share of the track run at the fast speed at the start
    float normalSpeedPercent = 0.05f;       // share of the track run at the normal speed after it
    GameMode gameMode = GameMode::Classic;  // Classic unless the level can play its mode
    std::vector<int32_t> butterflyIndexes;  // spawn numbers that bring a butterfly (butterfly mode)
    int butterflyTarget = 0;                // butterflies to bring home to win
    float secondsLeft = 0.0f;               // Timer mode: seconds on the clock, never below 0
};

// Spawning and colour bookkeeping (the spawner and the shooter's colour draw).
struct SpawnState {
    std::vector<int> consecutiveCount;  // per track: length of the current colour run
    std::vector<int> lastColor;         // per track: colour of the last coloured ball
    // First levels: the colour of the current run; otherwise the number of runs started.
    int spawnedColorId = 0;
    std::vector<int> colorsOnPaths;   // colours present, in order of first appearance
    std::vector<int> countPerColors;  // per colour index: counted balls on the tracks (>= 0)
    int lastShooterColor = -1;        // the colour last handed to the shooter, -1 none yet
    bool initBoostCompleted = false;  // every track has left its fast start
};

// Shots in the air and shots turning into a chain (the shot system, the bot's aim test).
struct ShotState {
    std::vector<Ball*> ballsBeingShot;  // in flight, oldest first
    int ballsBeingShotCount = 0;        // always the length of ballsBeingShot
    engine::Transform* ballsBeingShotContainer = nullptr;
    float destroyBallAfter = 3.0f;  // seconds a shot may fly before it is discarded
    float checkStep = 0.0f;         // collision sampling step along a flight (D / 5 once set)
    // Shots that sit in a chain but are still turning into their slot.
    std::vector<Ball*> insertingShots;
    // Shots settled at once because the ball they turned around left the chain; their junction
    // is tested at the start of the next shot pass, when no chain walk is under way.
    std::vector<Ball*> pendingJunctions;
};

enum class FingerState : int { Off = 0, Down = 1, Hold = 2, Up = 3 };

// The finger on the board and the slider (input, the shooter, the board prompts).
struct InputState {
    FingerState fingerState = FingerState::Off;
    engine::Vector2 fingerPosition;       // screen pixels
    engine::Vector3 fingerWorldPosition;  // board point, y = 0
    int firstTouchOnShooter = -1;         // platform touched when the finger went down, -1 none
    bool uiBtnPressed = false;            // a board button owns the current touch
    engine::Vector3 vectorSlider;         // the slider's direction (slider levels)
    float maxSliderDistance = 0.0f;       // how far the shooter may slide from the middle
    engine::Quaternion defaultSlideRot;
};

// Counts of the level, only ever growing while it is played (scoring, the popups, analytics).
struct BoardCounters {
    std::vector<int> ballsToDestroy;  // scratch of the match test: chain indices, front first
    int _ballsLeft = 0;               // balls still to be cleared (>= 0 once spawned out)
    int totalShot = 0;
    int totalMatch = 0;
    int totalNoMatch = 0;
    int boostersUnlocked = 0;                // bonus balls destroyed in chains
    std::vector<int> bonusUsed = {0, 0, 0};  // per bought bonus (fire, colour, bomb)
    GameData _GameData;
    int butterflyReached = 0;  // butterflies home (butterfly mode), <= butterflyTarget
    int butterflyDone = 0;     // butterflies released so far (butterfly mode)
    int lastChanceCount = 0;   // continue offers made this level
    int loseCalls = 0;         // frames since the level was lost (the board stays frozen)
    int backKeyPresses = 0;
    int clockTicks = 0;  // seconds counted down so far (Timer mode)
};

// The level's phase and one-shot flags (every system checks these first).
struct LevelFlags {
    bool gameIntro = true;  // the intro runs: no input, no spawning
    bool gamePaused = false;
    bool gameLost = false;  // the chain reached the exit; cleared by a continue
    bool gameWon = false;   // never cleared within a level
    bool isShooterTuto = false;
    bool isButterflyTuto = false;
    bool firstLevels = false;  // the player's level is below 3
    bool hasUnLost = false;    // a continue was taken
    bool hasGatheredFinalPoints = false;
    bool pausePopupOpen = false;
    bool victoryDanceDone = false;  // the victory sequence reached the win popup
    bool clockRunning = false;      // Timer mode: the clock routine runs
    // The builder made a board; without one the controller does nothing.
    bool boardBuilt = false;
    // Where the last ball of a won level was cleared (the final points run from there).
    float winLastBallDistance = 0.0f;
    int winPathId = -1;
};

}  // namespace pellix
