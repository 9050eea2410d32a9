/*
 * Keeps two per-level tables as CSV text and works out the next difficulty correction from a win
 * rate. Each reader loads the whole file and scans it line by line; the header is dropped because
 * it fails the scan, and a later valid line for a level replaces an earlier one. The writers build
 * the full text before one atomic write. NextTuning touches no file.
 */
#include "levelgen/Tuning.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

#include "engine/io/Files.h"

namespace pellix::levelgen {

namespace {
constexpr double kGain = 0.6;
constexpr double kMin = -0.9, kMax = 0.9;
}  // namespace

std::optional<Tuning> ReadTuning(const std::filesystem::path& file) {
    auto text = engine::Files::ReadText(file);
    if (!text) return std::nullopt;
    Tuning out;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        int level = 0, size = 0;
        double value = 0.0;
        const int read = std::sscanf(line.c_str(), "%d,%lf,%d", &level, &value, &size);
        // The size field may be absent: "5,1.4" reads two fields and stores rules 0.9 with size 0.
        if (read >= 2 && level >= 1)
            out[level] = LevelTuning{std::clamp(value, kMin, kMax), std::clamp(size, -1, 1)};
    }
    return out;
}

bool WriteTuning(const std::filesystem::path& file, const Tuning& tuning) {
    std::string text = "level,tuning,size\n";
    for (const auto& [level, t] : tuning) {
        if (t == LevelTuning{}) continue;
        char line[64];
        std::snprintf(line, sizeof line, "%d,%.3f,%d\n", level, t.rules, t.size);
        text += line;
    }
    return engine::Files::WriteAllAtomic(file, text);
}

std::optional<StarTable> ReadStarTable(const std::filesystem::path& file) {
    auto text = engine::Files::ReadText(file);
    if (!text) return std::nullopt;
    StarTable out;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        int level = 0;
        float s2 = 0.0f, s3 = 0.0f;
        if (std::sscanf(line.c_str(), "%d,%f,%f", &level, &s2, &s3) == 3 && level >= 1 &&
            s2 >= 1.0f && s3 > s2 && s3 <= 100.0f)
            out[level] = StarThresholds{s2, s3};
    }
    return out;
}

bool WriteStarTable(const std::filesystem::path& file, const StarTable& table) {
    std::string text = "level,star2,star3\n";
    for (const auto& [level, t] : table) {
        char line[64];
        std::snprintf(line, sizeof line, "%d,%.2f,%.2f\n", level, t.star2, t.star3);
        text += line;
    }
    return engine::Files::WriteAllAtomic(file, text);
}

// With a band top of 0.70, a win rate of 0.80 moves rules from 0.50 to 0.62: 0.6 of the miss plus
// a fixed 0.06, so even a tiny miss moves it.
LevelTuning NextTuning(LevelTuning t, double winRate, double lo, double hi) {
    if (winRate > hi) {
        // Rules 0.9 with size 0 become rules 0 with size -1; at size -1 no step is left and the
        // clamp below holds rules at 0.9.
        if (t.rules >= kMax && t.size > -1) return LevelTuning{0.0, t.size - 1};
        t.rules += kGain * (winRate - hi) + 0.06;
    } else if (winRate < lo) {
        if (t.rules <= kMin && t.size < 1) return LevelTuning{0.0, t.size + 1};
        t.rules -= kGain * (lo - winRate) + 0.06;
    }
    t.rules = std::clamp(t.rules, kMin, kMax);
    return t;
}

}  // namespace pellix::levelgen
