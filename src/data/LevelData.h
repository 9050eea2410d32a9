#pragma once
// One level: track geometry, shooter placement, crossings and the rules of play. The JSON form is
// shared with the level editor and the level server, so member names (including the historical
// "bacgrkoundId") and their order are part of the format.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Vector2.h"

namespace pellix {

// A point of the board plane: (x, y) stands for the world point (x, 0, y).
using LevelPoint = engine::Vector2;

struct LevelData {
    // Control polygon of a track as cubic segments: 3k + 1 points (anchor, out-control,
    // in-control, anchor, ...). Point 0 is the entrance, the last anchor the exit. Controls are
    // free: each is used exactly as stored.
    std::vector<LevelPoint> path1;
    std::vector<LevelPoint> path2;  // read only when pathCount is 2
    int32_t pathCount = 0;          // 1 or 2
    LevelPoint shooter1;            // first platform, or the centre of the slider bar
    LevelPoint shooter2;            // only with shooterCount 2 and no slider
    int32_t shooterCount = 0;       // 1 or 2 (1 for a slider)
    bool shooterIsSlider = false;
    float sliderShooterLength = 0.0f;  // editor units; the world length is this x 0.02
    float sliderShooterRot = 0.0f;     // degrees about the vertical axis
    // Crossings as (under, over) pairs of distances along the track: element 2i is the earlier
    // pass (the tunnel), 2i + 1 the later pass (the bridge).
    std::vector<float> crosses1;
    std::vector<float> crosses2;  // empty when pathCount is 1
    int32_t ballsCount = 0;       // balls fed in over the whole level
    int32_t colorCount = 0;
    int32_t minConsecutive = 0;
    int32_t maxConsecutive = 0;
    float fastSpeedPercent = 0.0f;    // fraction of the track the chain head runs fast
    float normalSpeedPercent = 0.0f;  // fraction up to which it runs at normal speed
    // Seconds between two bonus balls, drawn from [first, second]; empty: no bonus balls.
    std::vector<float> bonusFrequencyRange;
    int32_t reverseBonusChance = 0;  // relative weights of the bonus kinds
    int32_t bombBonusChance = 0;
    int32_t slowBonusChance = 0;
    int32_t freezeBonusChance = 0;
    int32_t rainbowBonusChance = 0;
    int32_t fireBallBonusChance = 0;
    int32_t arrowBonusChance = 0;
    int32_t chainBallPercent = 0;     // 0-100 of spawned balls
    int32_t questionBallPercent = 0;  // 0-100, counted after the chained ones
    int32_t maxSimultaneousBonus = 0;
    int32_t gameModeId = 0;  // 0 Classic, 1 Butterfly, 2 Timer
    // Butterfly mode: 1-based ordinals, over all balls spawned in the level, of the balls that
    // carry a butterfly.
    std::vector<int32_t> butterflyIndexes;
    int32_t secondsTimer = 0;  // Timer mode: seconds on the clock at the start
    int32_t bacgrkoundId = 0;  // theme: background picture and track material (2 is snow)
    // The second and third star's thresholds as multiples of the first (the level's balls at
    // their points each), measured per level; 0 keeps the settings' multipliers. Optional
    // members after the historical ones, written only when set, so older records read the same.
    float star2Multiplier = 0.0f;
    float star3Multiplier = 0.0f;

    friend bool operator==(const LevelData&, const LevelData&) = default;

    nlohmann::ordered_json ToJsonValue() const;
    // Compact JSON text, members in declaration order.
    std::string ToJson() const;

    // Reads the members present into this record; absent members keep their current value. A
    // member of the wrong JSON type is skipped (noted in `problems` when given).
    void ReadJson(const nlohmann::ordered_json& value,
                  std::vector<std::string>* problems = nullptr);
    // A fresh record from JSON text; nullopt (with a problem noted) when the text is not a JSON
    // object.
    static std::optional<LevelData> FromJson(std::string_view text,
                                             std::vector<std::string>* problems = nullptr);

    // The rules the board builder needs to build this record. Empty when it can be built.
    // `isButterflyTutorial`: this record is played as the butterfly tutorial level.
    std::vector<std::string> BuildProblems(bool isButterflyTutorial) const;
    // The designer numbers outside the range the game accepts, one line each with the key, the
    // value and the range. Empty when every number is inside.
    std::vector<std::string> RangeProblems() const;
};

// The remote-configuration key of the rule override of level `levelNumber` ("level12").
std::string RuleOverrideKey(int32_t levelNumber);

// Applies a remote rule override: 21 ':'-separated pieces (ball count, colours, runs, speeds,
// bonus range "a/b", bonus weights, percents, mode, butterfly list "i/j/..", timer, theme). Returns
// true when the override was applied. Geometry is never touched.
bool ApplyRuleOverride(LevelData& level, std::string_view text);

}  // namespace pellix
