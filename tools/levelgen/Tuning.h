#pragma once
// Per-level difficulty corrections measured by the balancing runs, kept as a small CSV
// ("level,tuning,size") beside the balancing report so the generator and the report stay in step.
#include <filesystem>
#include <map>
#include <optional>

namespace pellix::levelgen {

struct LevelTuning {
    double rules = 0.0;  // added to the level's planned difficulty
    int size = 0;        // track size steps: -1 a shorter track than planned, +1 a longer one
    bool operator==(const LevelTuning&) const = default;
};
using Tuning = std::map<int, LevelTuning>;  // by level number

// nullopt when the file is missing; lines that do not parse are skipped.
std::optional<Tuning> ReadTuning(const std::filesystem::path& file);
bool WriteTuning(const std::filesystem::path& file, const Tuning& tuning);

// Per level star thresholds (`level,star2,star3`: multiples of the first star's points), measured
// by pellix-sim --stars and written into the records by the generator.
struct StarThresholds {
    float star2 = 0.0f, star3 = 0.0f;
};
using StarTable = std::map<int, StarThresholds>;
// nullopt when the file is missing; lines that do not parse or whose third star is not above
// the second are skipped.
std::optional<StarTable> ReadStarTable(const std::filesystem::path& file);
bool WriteStarTable(const std::filesystem::path& file, const StarTable& table);

// One step of the balancing loop for one level: a level won more often than its band allows
// gets harder, one won less often gets easier, in proportion to the miss. When the rules have
// gone as far as they go, the track changes size instead and the rules start again from the plan.
LevelTuning NextTuning(LevelTuning current, double winRate, double bandLo, double bandHi);

}  // namespace pellix::levelgen
