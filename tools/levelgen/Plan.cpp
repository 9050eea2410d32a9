#include "levelgen/Plan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace pellix::levelgen {

namespace {

// Butterfly levels after the tutorial, and timer levels: roughly one of each every eight or nine
// levels, never on a boss level, so a mode change is never stacked on a difficulty spike.
constexpr std::array kButterflyLevels = {17, 25, 34,  42,  51,  59,  68,  76,
                                         85, 93, 102, 111, 119, 128, 136, 145};
constexpr std::array kTimerLevels = {14, 22, 29,  38,  47,  55,  64,  72, 81,
                                     89, 98, 106, 115, 123, 132, 139, 148};
// Two tracks at once, from level 20 (the first boss) on, about every sixth level.
constexpr std::array kTwoTrackLevels = {20, 26, 33,  39,  44,  50,  57,  62,  67,  74,  80, 87,
                                        91, 97, 103, 108, 113, 118, 125, 130, 137, 142, 147};

// Weight-table order of the board: Reverse, Bomb, Slow, Freeze, Rainbow, Fireball, Arrow.
enum Bonus { kReverse, kBomb, kSlow, kFreeze, kRainbow, kFireball, kArrow, kBonusKinds };
// The level on which each kind first appears, alone, so the player meets one new ball at a time.
struct Intro {
    int level;
    Bonus kind;
};
constexpr std::array kBonusIntros = {Intro{5, kBomb},    Intro{12, kSlow},    Intro{18, kReverse},
                                     Intro{24, kFreeze}, Intro{31, kRainbow}, Intro{37, kFireball},
                                     Intro{45, kArrow}};
// Usual weights once a kind is known: the helpful kinds more often than the tricky ones.
constexpr std::array<int, kBonusKinds> kBaseWeights = {8, 10, 8, 6, 6, 5, 5};

constexpr int kChainedFrom = 50;   // chained balls from here on
constexpr int kQuestionFrom = 60;  // question balls from here on

template <size_t N>
bool In(const std::array<int, N>& list, int n) {
    return std::find(list.begin(), list.end(), n) != list.end();
}

// Overall difficulty 0..1: a slow climb over the table plus a ramp inside each chapter of ten
// ending on the boss, with the level after a boss let off.
double Difficulty(const LevelPlan& p) {
    const double global = std::min(1.0, (p.number - 1) / 120.0);
    const double local = ((p.number - 1) % 10) / 9.0;
    double d = 0.78 * std::pow(global, 0.85) + 0.12 * local;
    if (p.boss) d += 0.1;
    if (p.breather) d -= 0.08;
    return std::clamp(d, 0.0, 1.0);
}

float Half(double v) {
    return static_cast<float>(std::round(v * 2.0) / 2.0);
}

float Round2(double v) {
    return static_cast<float>(std::round(v * 100.0) / 100.0);
}

}  // namespace

TargetBand TargetWinRate(int n) {
    if (n <= 10) return {0.9, 1.0};
    // From 0.95 at level 11 down to 0.7 at level 100, flat in the cycle.
    const double mid = 0.95 - 0.25 * std::min(1.0, (n - 11) / 89.0);
    if (n % 10 == 0) return {mid - 0.45, mid - 0.15};  // boss
    if (n % 10 == 1) return {mid - 0.05, 1.0};         // breather
    return {mid - 0.2, std::min(1.0, mid + 0.1)};
}

std::string ModeName(int gameMode) {
    return gameMode == 1 ? "butterfly" : gameMode == 2 ? "timer" : "classic";
}

LevelPlan PlanLevel(int n, int tutorial, Family previous, Rng& rng) {
    LevelPlan p;
    p.number = n;
    p.boss = n % 10 == 0;
    p.breather = n > 10 && n % 10 == 1;
    p.butterflyTutorial = n == tutorial;
    if (p.butterflyTutorial || (n > tutorial && In(kButterflyLevels, n)))
        p.gameMode = 1;
    else if (In(kTimerLevels, n))
        p.gameMode = 2;
    for (const Intro& i : kBonusIntros)
        if (i.level == n) p.introducedBonus = i.kind;

    std::vector<Family> pool;
    if (In(kTwoTrackLevels, n)) {
        pool = {Family::TwinSerpentine, Family::TwinHooks, Family::TwinSpirals};
    } else if (n == 1) {
        pool = {Family::SpiralIn};
    } else if (n == 2) {
        pool = {Family::Serpentine};
    } else if (n == 11) {
        pool = {Family::FigureEight};  // the first bridge
    } else if (n <= 10) {
        pool = {Family::SpiralIn, Family::Serpentine};
        if (n >= 6) pool.push_back(Family::SpiralOut);
    } else {
        pool = {Family::SpiralIn, Family::SpiralOut, Family::Serpentine, Family::SpiralEscape,
                Family::FigureEight};
        if (n >= 15) pool.push_back(Family::CurlSerpentine);
        if (n >= 25) pool.push_back(Family::SpiralEntry);
    }
    pool.erase(std::remove(pool.begin(), pool.end(), previous), pool.end());
    if (pool.empty())
        pool.push_back(previous == Family::SpiralIn ? Family::Serpentine : Family::SpiralIn);
    p.family = pool[static_cast<size_t>(rng.Int(0, static_cast<int>(pool.size()) - 1))];
    // The eight is striking but has one layout only: draw it half as often as the others.
    if (p.family == Family::FigureEight && n != 11 && pool.size() > 1 && rng.Chance(0.5)) {
        pool.erase(std::remove(pool.begin(), pool.end(), Family::FigureEight), pool.end());
        p.family = pool[static_cast<size_t>(rng.Int(0, static_cast<int>(pool.size()) - 1))];
    }

    // Long tracks give the player time; bosses run on short ones.
    const double roll = rng.Uniform(0.0, 1.0);
    if (n == 1)
        p.size = TrackSize::Short;
    else if (p.boss)
        p.size = roll < 0.5 ? TrackSize::Short : TrackSize::Medium;
    else if (p.breather || n <= 30)
        p.size = roll < 0.4 ? TrackSize::Long : roll < 0.9 ? TrackSize::Medium : TrackSize::Short;
    else
        p.size = roll < 0.3 ? TrackSize::Long : roll < 0.75 ? TrackSize::Medium : TrackSize::Short;
    return p;
}

void ApplyRules(const LevelPlan& p, LevelData& l, Rng& rng) {
    const int n = p.number;
    // Corrections may push a level past the planned top: faster zones and shorter runs.
    const double d = std::clamp(Difficulty(p) + p.tuning, 0.0, 1.6);
    const bool twoTracks = l.pathCount == 2;

    int balls = static_cast<int>(std::lround(30 + 70 * std::pow(std::min(d, 1.3), 0.8)));
    // Two short tracks fill twice as fast as one long one.
    if (twoTracks) balls = static_cast<int>(balls * 0.85);
    if (p.gameMode == 2) balls += 20;  // the clock ends the level, not the supply
    l.ballsCount = std::clamp(balls, 30, 120);

    int colors = n <= 10 ? 3 : n <= 35 ? 4 : n <= 90 ? 5 : 6;
    if (p.boss && n > 20) colors += 1;
    if (n > 10 && p.tuning <= -0.35) colors -= 1;
    if (n > 10 && p.tuning >= 0.35) colors += 1;
    if (p.breather && n > 20) colors -= 1;
    if (p.butterflyTutorial) colors = std::min(colors, 3);
    l.colorCount = std::clamp(colors, 3, 6);

    if (n <= 15)
        l.minConsecutive = 2, l.maxConsecutive = 3;
    else if (n <= 60 || p.breather)
        l.minConsecutive = 1, l.maxConsecutive = 3;
    else
        l.minConsecutive = 1, l.maxConsecutive = (p.boss || n % 2 == 0 || d > 1.1) ? 2 : 3;

    l.fastSpeedPercent = Round2(0.12 + 0.18 * d);
    l.normalSpeedPercent = Round2(std::min(0.95, 0.55 + 0.3 * d));

    // Bonus balls: none while the first levels teach aiming; then each kind appears alone on its
    // introduction level and joins the mix after it.
    l.bonusFrequencyRange.clear();
    std::array<int, kBonusKinds> w{};
    int firstIntro = kBonusIntros.front().level;
    if (n >= firstIntro) {
        if (p.introducedBonus >= 0) {
            w[static_cast<size_t>(p.introducedBonus)] = 10;
        } else {
            for (const Intro& i : kBonusIntros)
                if (i.level < n) {
                    const int base = kBaseWeights[i.kind];
                    // Past the introductions the mix varies a little from level to level.
                    w[i.kind] = n > 50 ? std::max(1, base + rng.Int(-2, 2)) : base;
                }
        }
        double lo = 14.0 - 5.0 * d, hi = 20.0 - 5.0 * d;
        if (p.boss) lo += 2.0, hi += 2.0;
        if (p.breather) lo -= 2.0, hi -= 2.0;
        if (p.introducedBonus >= 0) lo = 7.0, hi = 10.0;  // show the new kind early and often
        // Half seconds: values a designer would type.
        l.bonusFrequencyRange = {Half(lo), Half(hi)};
    }
    l.reverseBonusChance = w[kReverse];
    l.bombBonusChance = w[kBomb];
    l.slowBonusChance = w[kSlow];
    l.freezeBonusChance = w[kFreeze];
    l.rainbowBonusChance = w[kRainbow];
    l.fireBallBonusChance = w[kFireball];
    l.arrowBonusChance = w[kArrow];
    l.maxSimultaneousBonus = n < 30 ? 1 : n < 80 ? 2 : 3;

    l.chainBallPercent =
        n >= kChainedFrom
            ? static_cast<int>(std::lround(4 + 8.0 * std::min(1.0, (n - kChainedFrom) / 90.0)))
            : 0;
    l.questionBallPercent =
        n >= kQuestionFrom
            ? static_cast<int>(std::lround(3 + 6.0 * std::min(1.0, (n - kQuestionFrom) / 80.0)))
            : 0;
    if (p.boss && n >= kChainedFrom) l.chainBallPercent += 3;

    l.gameModeId = p.gameMode;
    l.butterflyIndexes.clear();
    l.secondsTimer = 0;
    if (p.gameMode == 1) {
        // Butterflies spread over the level; the tutorial's first one is moved to the fourth
        // ball by the board, so its list starts there too.
        const int count = p.butterflyTutorial ? 3 : 3 + static_cast<int>(d * 3.0);
        for (int i = 0; i < count; ++i) {
            int at = static_cast<int>(std::lround((i + 0.6) * l.ballsCount / (count + 0.4)));
            if (!p.butterflyTutorial || i > 0) at += rng.Int(-2, 2);
            if (p.butterflyTutorial && i == 0) at = 4;
            at = std::clamp(at, 1, l.ballsCount);
            if (!l.butterflyIndexes.empty()) at = std::max(at, l.butterflyIndexes.back() + 1);
            if (at <= l.ballsCount) l.butterflyIndexes.push_back(at);
        }
    } else if (p.gameMode == 2) {
        l.secondsTimer = 60 + 15 * static_cast<int>(std::min(4.0, d * 5.0));
    }
    l.bacgrkoundId = ((n - 1) / 10) % 4;
}

}  // namespace pellix::levelgen
