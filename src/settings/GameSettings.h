#pragma once
// The designer settings record: prices, score constants, lives, unlock thresholds and the level
// table. Read from data/game_settings.json and data/levels/ at start-up.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/LevelData.h"
#include "data/SaveRules.h"

namespace pellix {

// The level table, the lives rules and the booster level come from SaveRules.
struct GameSettings : SaveRules {
    int32_t levelsToUnlockNewAnimal = 10;  // animal k unlocks at level k x this
    int32_t starsInStarChest = 20;
    int32_t pointsPerBall = 10;  // the first star's score is ballsCount x this
    int32_t pointsPerChain = 10;
    int32_t pointsPerCombo = 10;
    int32_t pointsPerButterfly = 500;
    float multiplier2ndStarVs1st = 2.5f;
    float multiplier3rdStarVs1st = 3.5f;
    int32_t priceToContinueIfLose = 100;  // x the number of the continue
    int32_t priceCoinForBonus1 = 100;
    int32_t priceCoinForBonus2 = 100;
    int32_t priceCoinForBonus3 = 100;
    int32_t priceCoinForBooster1 = 100;
    int32_t priceCoinForBooster2 = 100;
    int32_t amountComboToBuyWithCoins = 1;
    int32_t amountComboToGetWithAd = 2;
    int32_t levelOfTutorialButterly = 6;
    int32_t rateAfterLevel = 20;
    int32_t rateAfterMinutes = 15;
    int32_t priceLifeRefill = 100;
    float paintSpraySize = 5.0f;
    float tntBlastSize = 5.0f;
    float diameterMegaFireball = 5.0f;

    // Every field but `levels` (those live in their own files).
    nlohmann::ordered_json ToJsonValue() const;
    // Reads the members present; a member of the wrong type or a value outside its range takes
    // the built-in default and is noted in `problems` with the key and the range.
    void ReadJson(const nlohmann::ordered_json& value,
                  std::vector<std::string>* problems = nullptr);
};

}  // namespace pellix
