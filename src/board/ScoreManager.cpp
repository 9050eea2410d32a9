/*
 * Keeps the score of one level and turns it into stars and a bar fill. Initialize must run first:
 * until then the star thresholds are zero and the first points would win all three stars. Each
 * gain then takes the same path: the bonus is worked out, the score is raised with saturation, the
 * event is sent, and the stars and the bar are brought up to date. Sounds are only noted in fields
 * and moments only pushed as events, so the rules don't depend on anyone reading them.
 */
#include "board/ScoreManager.h"

#include <algorithm>

#include "board/GameManager.h"
#include "engine/core/Numbers.h"
#include "engine/core/Saturate.h"
#include "settings/AudioManager.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix {

using Sounds = AudioManager::Sounds;

void ScoreManager::Initialize(int targets) {
    if (gameManager == nullptr) gameManager = GameManager::instance;
    Initialize(targets, StaticData::gameSettings);
}

// With 100 targets, 10 points per ball and multipliers 2.5 and 3.5, the stars stand at 1000, 2500
// and 3500 and the bar is full at 3850, a tenth above the third star.
void ScoreManager::Initialize(int targets, const GameSettings* settings) {
    ballTargets = targets;
    float m2 = 2.5f;
    float m3 = 3.5f;
    if (settings != nullptr) {
        pointsPerBall = settings->pointsPerBall;
        pointsPerChain = settings->pointsPerChain;
        pointsPerCombo = settings->pointsPerCombo;
        pointsPerButterfly = settings->pointsPerButterfly;
        m2 = settings->multiplier2ndStarVs1st;
        m3 = settings->multiplier3rdStarVs1st;
    }
    // A level's measured thresholds replace the table-wide ones as a pair, so the third star
    // always stays above the second.
    if (levelStar2Multiplier > 0.0f && levelStar3Multiplier > levelStar2Multiplier) {
        // A lone value or a reversed pair, such as 3 and 2, doesn't get here and leaves the
        // multipliers chosen above.
        m2 = levelStar2Multiplier;
        m3 = levelStar3Multiplier;
    }
    // Single-precision products, as the designer's table was tuned with; a threshold past the
    // 32-bit range stops at its end.
    const float base = static_cast<float>(targets) * static_cast<float>(pointsPerBall);
    starsScore[0] = engine::SaturatingTrunc(base);
    const float second = m2 * static_cast<float>(targets) * static_cast<float>(pointsPerBall);
    const float third = m3 * static_cast<float>(targets) * static_cast<float>(pointsPerBall);
    const float full = third * 1.1f;
    starsScore[1] = engine::SaturatingTrunc(engine::RoundHalfEvenF(second));
    starsScore[2] = engine::SaturatingTrunc(engine::RoundHalfEvenF(third));
    maxScore = engine::SaturatingTrunc(engine::RoundHalfEvenF(full));
    score = 0;
    currenStar = 0;
    chainCount = 0;
    comboCount = 0;
    fillBarPercent = 0.0f;
}

void ScoreManager::AskSound(int sound, float volume) {
    lastSound = sound;
    lastSoundVolume = volume;
}

// The keeper's own sink goes first, then the board's; with neither, the moment is dropped and the
// score is unaffected.
void ScoreManager::Tell(BoardEventType type, int value, engine::Vector3 pos) {
    BoardEvents* out = events;
    if (out == nullptr && gameManager != nullptr) out = &gameManager->events;
    if (out != nullptr) out->Push({.type = type, .value = value, .position = pos});
}

void ScoreManager::Praise(BoardPraise praise, engine::Vector3 pos) {
    Tell(BoardEventType::Praise, static_cast<int>(praise), pos);
}

// justInserted separates a match made by a shot, which extends the chain, from one made by a
// closing gap, which extends the combo. Four balls on the second shot of a chain give 4 * 10 + 2 *
// 10 = 60 points with the built-in values.
void ScoreManager::AddPoints(int amount, bool justInserted, engine::Vector3 pos) {
    int32_t bonus = 0;
    if (justInserted) {
        chainCount += 1;
        bonus = engine::SaturatingMul(pointsPerChain, chainCount);
        // The first match of a chain earns its bonus silently; steps are announced from the second
        // on.
        if (chainCount > 1) {
            AskSound(static_cast<int>(Sounds::Core_ChainRmvd), 0.3f);
            Tell(BoardEventType::ChainStep, chainCount, pos);
            if (chainCount == 3) Praise(BoardPraise::WellPlayed, pos);
            if (chainCount == 5) Praise(BoardPraise::Fantastic, pos);
            // The test is for equality, so a chain that runs past eight is counted once.
            if (chainCount == 8 && gameManager != nullptr) gameManager->_GameData.chainX8 += 1;
        }
    } else {
        comboCount += 1;
        bonus = engine::SaturatingMul(pointsPerCombo, comboCount);
        Tell(BoardEventType::ComboStep, comboCount, pos);
        switch (comboCount) {
            case 1:
                AskSound(static_cast<int>(Sounds::Core_Combo1), 0.2f);
                break;
            case 2:
                AskSound(static_cast<int>(Sounds::Core_Combo2), 0.2f);
                Praise(BoardPraise::Sweet, pos);
                break;
            case 3:
                AskSound(static_cast<int>(Sounds::Core_Combo3), 0.2f);
                break;
            case 4:
                AskSound(static_cast<int>(Sounds::Core_Combo4), 0.2f);
                Praise(BoardPraise::Splendid, pos);
                break;
            // The fifth step and all later ones share a sound, but only the fifth raises the
            // comboX5 count.
            default:
                AskSound(static_cast<int>(Sounds::Core_Combo5), 0.2f);
                if (comboCount == 5 && gameManager != nullptr) gameManager->_GameData.comboX5 += 1;
                break;
        }
    }
    // Points never wrap: a designer's large point values stop the score at its top.
    const int32_t gained =
        engine::SaturatingAdd(engine::SaturatingMul(amount, pointsPerBall), bonus);
    score = engine::SaturatingAdd(score, gained);
    lastPointsPosition = pos;
    Tell(BoardEventType::PointsGained, gained, pos);
    WinStars(pos);
    SetBarTarget();
}

// A shot without a match ends both runs. Without a shot only the combo ends, and the chain lives
// on to the next shot.
void ScoreManager::NoMatch(bool justInserted) {
    if (justInserted) chainCount = 0;
    comboCount = 0;
}

void ScoreManager::ScoreButterfly(engine::Vector3 pos) {
    score = engine::SaturatingAdd(score, pointsPerButterfly);
    lastPointsPosition = pos;
    Tell(BoardEventType::PointsGained, pointsPerButterfly, pos);
    WinStars(pos);
    SetBarTarget();
}

// Sends no PointsGained event and leaves lastPointsPosition alone, so that still names the place
// of the last points won in play.
void ScoreManager::AddFinalPoints(int amount) {
    score = engine::SaturatingAdd(score, amount);
    SetBarTarget();
    // The victory sequence fills the markers at once, without flying stars.
    while (currenStar < 3 && score >= starsScore[currenStar])
        currenStar += 1;
}

// Works from the thresholds and not from currenStar: with a first threshold of 1000, a score of
// 600 returns 1 while currenStar is still 0.
int ScoreManager::StarsWon() const {
    if (score >= starsScore[2]) return 3;
    if (score < starsScore[1]) return 1;
    return 2;
}

void ScoreManager::WinStars(engine::Vector3 pos) {
    // A single gain can cross several thresholds: going from 900 to 2600 with 1000 and 2500 sends
    // StarWon for 0 and then 1. The value is the star's index from zero, and the bound is tested
    // first to keep that index inside the array.
    while (currenStar < 3 && score >= starsScore[currenStar]) {
        Tell(BoardEventType::StarWon, currenStar, pos);
        currenStar += 1;
    }
}

void ScoreManager::SetBarTarget() {
    // A maxScore of zero gives a full bar instead of a division by zero.
    const float target =
        maxScore > 0 ? static_cast<float>(score) / static_cast<float>(maxScore) : 1.0f;
    fillBarPercent = std::min(target, 1.0f);
}

}  // namespace pellix
