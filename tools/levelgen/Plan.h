#pragma once
// The level table's progression: which shape, mode and rules each level number gets. Change the
// tables in Plan.cpp to move a mode or a new bonus to another level; everything else follows.
#include <cstdint>
#include <string>

#include "data/LevelData.h"
#include "levelgen/Rng.h"
#include "levelgen/Shapes.h"

namespace pellix::levelgen {

// Levels from here on repeat in a cycle once the player passes the table's end, so nothing from
// this level on may teach or introduce anything.
inline constexpr int kFirstCycledLevel = 100;

struct LevelPlan {
    int number = 1;
    Family family = Family::SpiralIn;
    TrackSize size = TrackSize::Medium;
    int gameMode = 0;  // 0 Classic, 1 Butterfly, 2 Timer
    bool butterflyTutorial = false;
    bool boss = false;         // a harder level closing a chapter of ten
    bool breather = false;     // the easier level right after a boss
    int introducedBonus = -1;  // index in the weight table of a bonus shown first here
    // Measured correction from the balancing runs (data/balancing/tuning.csv): added to the
    // level's planned difficulty; below -0.35 or above 0.35 it also takes off or adds a colour.
    double tuning = 0.0;
};

// `previous` is the family of the level before, so two neighbours never share a shape.
LevelPlan PlanLevel(int number, int butterflyTutorialLevel, Family previous, Rng& rng);

// Fills the rule fields of `level` (its geometry already set) for the plan.
void ApplyRules(const LevelPlan& plan, LevelData& level, Rng& rng);

std::string ModeName(int gameMode);

// The bot's win rate a level is meant to have: almost always won in the first chapter, a gentle
// slope after it, bosses clearly harder and the level after a boss easier again.
struct TargetBand {
    double lo = 0.0;
    double hi = 1.0;
};
TargetBand TargetWinRate(int number);

}  // namespace pellix::levelgen
