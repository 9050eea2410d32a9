#pragma once
// The level's score keeper: points for destroyed groups, the chain bonus for consecutive shots
// that match, the combo bonus for matches made by closing gaps, the three star thresholds and the
// progress bar's target. What the player is shown of it (floating points, chain and combo counts,
// praise, flying stars) goes into the board's events for the presentation to read after the step,
// so the rules can be tested and played headless.
#include <array>
#include <cstdint>
#include <string>

#include "balls/BoardEvents.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"

namespace pellix {

class GameManager;
struct GameSettings;

class ScoreManager : public engine::Behaviour {
public:
    int32_t score = 0;
    int32_t maxScore = 0;  // the score that fills the progress bar
    std::array<int32_t, 3> starsScore{};
    int32_t currenStar = 0;  // stars reached so far, 0..3; only grows
    int32_t chainCount = 0;  // consecutive shots that made a match
    int32_t comboCount = 0;  // consecutive matches made by closing gaps
    int32_t pointsPerBall = 10;
    int32_t pointsPerChain = 10;
    int32_t pointsPerCombo = 10;
    int32_t pointsPerButterfly = 500;
    float fillBarPercent = 0.0f;  // the bar's target fill, 0..1
    int ballTargets = 0;

    GameManager* gameManager = nullptr;
    // Where the score's moments go; without it, the board's events (nothing without a board).
    BoardEvents* events = nullptr;

    // Localisation terms of the labels.
    std::string chainLoc = "Chain";
    std::string wellPlayedLoc = "WellPlayed";
    std::string fantasticLoc = "Fantastic";
    std::string sweetLoc = "Sweet";
    std::string splendidLoc = "Splendid";
    std::string comboLoc = "Combo";

    // Where the latest points were gained (the victory's praise shows there).
    engine::Vector3 lastPointsPosition;
    // AudioManager::Sounds value of the last sound the step's chain or combo calls for, -1 for
    // none. The board's sound reader plays it from the ChainStep / ComboStep event.
    int lastSound = -1;
    float lastSoundVolume = 0.0f;

    // The level's own second and third star multipliers (0: the settings' ones), set by the
    // board builder before the level starts.
    float levelStar2Multiplier = 0.0f;
    float levelStar3Multiplier = 0.0f;

    // The thresholds and point values come from the settings record; without one the built-in
    // values above stay.
    void Initialize(int targets);
    void Initialize(int targets, const GameSettings* settings);

    void AddPoints(int amount, bool justInserted, engine::Vector3 pos);
    void NoMatch(bool justInserted);
    void ResetCombo() { comboCount = 0; }
    void ScoreButterfly(engine::Vector3 pos);
    void AddFinalPoints(int amount);
    // 3 from the third threshold on, 1 below the second, else 2: a won level has a star at least.
    int StarsWon() const;

private:
    void WinStars(engine::Vector3 pos);
    void SetBarTarget();
    void AskSound(int sound, float volume);
    void Tell(BoardEventType type, int value, engine::Vector3 pos);
    void Praise(BoardPraise praise, engine::Vector3 pos);
};

}  // namespace pellix
