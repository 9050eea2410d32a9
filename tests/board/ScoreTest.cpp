/*
 * Checks how a ScoreManager turns matches, chains, combos and butterflies into points, star
 * thresholds and board events. The tests share one set of point values, so the expected scores can
 * be worked out by hand. Where events matter, a buffer is attached before Initialize, which
 * receives the ball target and the settings; the scoring calls follow. Reading the buffer uses up
 * what was told, so the place of a Since call decides which gains an expectation covers. Score,
 * counters and last sound are read straight from the manager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "board/ScoreManager.h"
#include "settings/AudioManager.h"
#include "settings/GameSettings.h"

namespace pellix {
namespace {

using Sounds = AudioManager::Sounds;

// A score keeper with its own event buffer: what it told since the last look.
struct Told {
    std::unique_ptr<BoardEvents> events = std::make_unique<BoardEvents>();
    // Kept between calls so that a second Since returns newer events only; the tests rely on this
    // to look at one scoring step at a time.
    uint64_t cursor = 0;
    std::vector<BoardEvent> Since() {
        std::vector<BoardEvent> out;
        events->ReadSince(cursor, [&](const BoardEvent& e) { out.push_back(e); });
        return out;
    }
    // The values of the events of one type since the last look.
    static std::vector<int> Of(const std::vector<BoardEvent>& told, BoardEventType type) {
        // Keeps the order in which the events were told, so a test can compare a sequence such as
        // stars 0 then 1.
        std::vector<int> out;
        for (const BoardEvent& e : told)
            if (e.type == type) out.push_back(e.value);
        return out;
    }
};

using V = std::vector<int>;

// Round values keep the sums easy to follow: three balls give 30 points before any bonus. Both
// multipliers are exact in binary, so 1000 x 2.5 has no rounding error.
GameSettings Settings() {
    GameSettings s;
    s.pointsPerBall = 10;
    s.pointsPerChain = 10;
    s.pointsPerCombo = 10;
    s.pointsPerButterfly = 500;
    s.multiplier2ndStarVs1st = 2.5f;
    s.multiplier3rdStarVs1st = 3.5f;
    return s;
}

// With 100 balls at 10 points the first star needs 1000; the others are 2.5 and 3.5 times that.
// The bar's maximum lies a tenth above the third star: 3500 x 1.1 = 3850.
TEST(ScoreManager, ThresholdsFromTheBallTarget) {
    const GameSettings s = Settings();
    ScoreManager m;
    m.Initialize(100, &s);
    EXPECT_EQ(m.starsScore[0], 1000);
    EXPECT_EQ(m.starsScore[1], 2500);
    EXPECT_EQ(m.starsScore[2], 3500);
    EXPECT_EQ(m.maxScore, 3850);
    EXPECT_EQ(m.StarsWon(), 1) << "a won level has one star at least";
}

// A level's measured star multipliers replace the settings' pair; a pair whose third star is not
// above the second, or an unset one, keeps the settings' thresholds.
TEST(ScoreManager, ALevelsOwnStarMultipliersReplaceTheSettingsAsAPair) {
    const GameSettings s = Settings();
    struct Case {
        float m2, m3;
        int second, third;
    } cases[] = {{0.0f, 0.0f, 2500, 3500},
                 {1.6f, 2.2f, 1600, 2200},
                 {3.0f, 2.0f, 2500, 3500},
                 {0.0f, 4.0f, 2500, 3500}};
    // The pair 1.6 / 2.2 is taken over as 1600 and 2200. The pair 3.0 / 2.0 would put the third
    // star at 2000, below the second at 3000, so both values are dropped, not just one.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.m2 << " / " << c.m3);
        ScoreManager m;
        m.levelStar2Multiplier = c.m2;
        m.levelStar3Multiplier = c.m3;
        m.Initialize(100, &s);
        EXPECT_EQ(m.starsScore[0], 1000);
        EXPECT_EQ(m.starsScore[1], c.second);
        EXPECT_EQ(m.starsScore[2], c.third);
        // Rounded because 1.1 is inexact in binary: plain truncation could land one point too low.
        EXPECT_EQ(m.maxScore, static_cast<int>(std::lround(c.third * 1.1)));
    }
}

TEST(ScoreManager, PointsAndThresholdsStopAtTheTopInsteadOfWrapping) {
    struct Case {
        const char* name;
        int32_t perBall, perChain, perCombo, perButterfly;
    };
    // The largest int32_t. Even a match of three balls at this rate exceeds the type, so the
    // product has to be capped as well as the running total.
    constexpr int32_t kTop = 2147483647;
    const Case cases[] = {
        {"points per ball", kTop, 10, 10, 500},
        {"points per chain", 10, kTop, 10, 500},
        {"points per combo", 10, 10, kTop, 500},
        {"points per butterfly", 10, 10, 10, kTop},
    };
    // One rate at a time is raised to the limit, so a failure names the sum that wrapped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameSettings s = Settings();
        s.pointsPerBall = c.perBall;
        s.pointsPerChain = c.perChain;
        s.pointsPerCombo = c.perCombo;
        s.pointsPerButterfly = c.perButterfly;
        ScoreManager m;
        Told told;
        m.events = told.events.get();
        m.Initialize(100, &s);
        for (int32_t t : m.starsScore)
            EXPECT_GT(t, 0);
        EXPECT_GT(m.maxScore, 0);
        // Each kind of gain comes twice: the first tests the product, the second adds to a score
        // that may already be at the limit.
        m.AddPoints(3, true, {});
        m.AddPoints(3, true, {});
        m.AddPoints(3, false, {});
        m.AddPoints(3, false, {});
        m.ScoreButterfly({});
        m.ScoreButterfly({});
        // Brings each case to the limit whatever the earlier gains were, so one exact expectation
        // fits them all.
        m.AddFinalPoints(kTop);
        EXPECT_EQ(m.score, kTop);
        for (int gained : Told::Of(told.Since(), BoardEventType::PointsGained))
            EXPECT_GT(gained, 0);
        // A wrapped, negative score or maximum would show up here as a negative fill.
        EXPECT_GE(m.fillBarPercent, 0.0f);
    }
}

// A match made by a shot is worth its balls plus 10 times the chain length: 30 + 10, then 30 + 20.
TEST(ScoreManager, ChainStepsByShots) {
    const GameSettings s = Settings();
    ScoreManager m;
    Told told;
    m.events = told.events.get();
    m.Initialize(100, &s);
    m.AddPoints(3, true, {});
    EXPECT_EQ(m.score, 3 * 10 + 10);
    std::vector<BoardEvent> now = told.Since();
    EXPECT_EQ(Told::Of(now, BoardEventType::ChainStep), V{})
        << "the first chain step shows no label";
    EXPECT_EQ(Told::Of(now, BoardEventType::PointsGained), V{40});
    m.AddPoints(3, true, {});
    EXPECT_EQ(m.score, 40 + 30 + 20);
    now = told.Since();
    EXPECT_EQ(Told::Of(now, BoardEventType::ChainStep), V{2});
    EXPECT_EQ(m.lastSound, static_cast<int>(Sounds::Core_ChainRmvd));
    EXPECT_EQ(Told::Of(now, BoardEventType::PointsGained), V{50});
    EXPECT_EQ(Told::Of(now, BoardEventType::Praise), V{});
    m.AddPoints(3, true, {});
    now = told.Since();
    EXPECT_EQ(Told::Of(now, BoardEventType::Praise), V{static_cast<int>(BoardPraise::WellPlayed)});
    m.AddPoints(3, true, {});
    m.AddPoints(3, true, {});
    // This read covers steps four and five together, so exactly one praise may come from the two.
    EXPECT_EQ(Told::Of(told.Since(), BoardEventType::Praise),
              V{static_cast<int>(BoardPraise::Fantastic)});
    // A miss ends the chain and the combo; a closure without match ends the combo only.
    m.comboCount = 2;
    m.NoMatch(false);
    EXPECT_EQ(m.chainCount, 5);
    EXPECT_EQ(m.comboCount, 0);
    m.comboCount = 2;
    m.NoMatch(true);
    EXPECT_EQ(m.chainCount, 0);
    EXPECT_EQ(m.comboCount, 0);
}

// Passing false counts the match as a combo step: the k-th is worth 30 + 10 x k, so the sixth
// gives 90.
TEST(ScoreManager, ComboStepsByClosures) {
    const GameSettings s = Settings();
    ScoreManager m;
    Told told;
    m.events = told.events.get();
    m.Initialize(100, &s);
    constexpr int kNone = -1;
    struct Step {
        Sounds sound;
        int praise;
    };
    // The sound stops climbing at the fifth step, while the points go on growing; the sixth entry
    // checks that.
    const Step steps[] = {{Sounds::Core_Combo1, kNone},
                          {Sounds::Core_Combo2, static_cast<int>(BoardPraise::Sweet)},
                          {Sounds::Core_Combo3, kNone},
                          {Sounds::Core_Combo4, static_cast<int>(BoardPraise::Splendid)},
                          {Sounds::Core_Combo5, kNone},
                          {Sounds::Core_Combo5, kNone}};
    int step = 0;
    for (const Step& st : steps) {
        step += 1;
        SCOPED_TRACE(step);
        m.AddPoints(3, false, {});
        const std::vector<BoardEvent> now = told.Since();
        EXPECT_EQ(m.lastSound, static_cast<int>(st.sound));
        EXPECT_EQ(Told::Of(now, BoardEventType::ComboStep), V{step});
        EXPECT_EQ(Told::Of(now, BoardEventType::Praise), st.praise == kNone ? V{} : V{st.praise});
        EXPECT_EQ(Told::Of(now, BoardEventType::PointsGained), V{30 + 10 * step});
        EXPECT_FLOAT_EQ(m.lastSoundVolume, 0.2f);
    }
    // 3 x 10 + 10 x k for k = 1..6
    EXPECT_EQ(m.score, 6 * 30 + 10 * (1 + 2 + 3 + 4 + 5 + 6));
}

TEST(ScoreManager, OneGainCanWinSeveralStars) {
    const GameSettings s = Settings();
    ScoreManager m;
    Told told;
    m.events = told.events.get();
    m.Initialize(100, &s);
    // 2610 points pass the thresholds 1000 and 2500 at once but not 3500, so stars 0 and 1 are
    // told in one call.
    m.AddPoints(260, false, {});  // 2600 + 10
    EXPECT_EQ(m.currenStar, 2);
    EXPECT_EQ(Told::Of(told.Since(), BoardEventType::StarWon), (V{0, 1}));
    EXPECT_EQ(m.StarsWon(), 2);
    // 2610 + 900 = 3510, just over the third threshold of 3500.
    m.AddFinalPoints(900);
    EXPECT_EQ(m.currenStar, 3);
    const std::vector<BoardEvent> final = told.Since();
    EXPECT_EQ(Told::Of(final, BoardEventType::StarWon), V{})
        << "final points fill the markers without flying stars";
    EXPECT_EQ(Told::Of(final, BoardEventType::PointsGained), V{})
        << "the victory's points have labels of their own";
    EXPECT_EQ(m.StarsWon(), 3);
    EXPECT_FLOAT_EQ(m.fillBarPercent, 3510.0f / 3850.0f);
}

TEST(ScoreManager, ButterflyPoints) {
    const GameSettings s = Settings();
    ScoreManager m;
    Told told;
    m.events = told.events.get();
    // Ten balls put the thresholds at 100, 250 and 350, so a single butterfly worth 500 passes all
    // three.
    m.Initialize(10, &s);
    m.ScoreButterfly({});
    EXPECT_EQ(m.score, 500);
    EXPECT_EQ(Told::Of(told.Since(), BoardEventType::PointsGained), V{500});
    EXPECT_EQ(m.currenStar, 3);
}

}  // namespace
}  // namespace pellix
