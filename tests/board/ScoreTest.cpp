#include <gtest/gtest.h>

#include <cmath>

#include "board/ScoreManager.h"
#include "settings/AudioManager.h"
#include "settings/GameSettings.h"

namespace pellix {
namespace {

using Sounds = AudioManager::Sounds;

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
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.m2 << " / " << c.m3);
        ScoreManager m;
        m.levelStar2Multiplier = c.m2;
        m.levelStar3Multiplier = c.m3;
        m.Initialize(100, &s);
        EXPECT_EQ(m.starsScore[0], 1000);
        EXPECT_EQ(m.starsScore[1], c.second);
        EXPECT_EQ(m.starsScore[2], c.third);
        EXPECT_EQ(m.maxScore, static_cast<int>(std::lround(c.third * 1.1)));
    }
}

TEST(ScoreManager, PointsAndThresholdsStopAtTheTopInsteadOfWrapping) {
    struct Case {
        const char* name;
        int32_t perBall, perChain, perCombo, perButterfly;
    };
    constexpr int32_t kTop = 2147483647;
    const Case cases[] = {
        {"points per ball", kTop, 10, 10, 500},
        {"points per chain", 10, kTop, 10, 500},
        {"points per combo", 10, 10, kTop, 500},
        {"points per butterfly", 10, 10, 10, kTop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameSettings s = Settings();
        s.pointsPerBall = c.perBall;
        s.pointsPerChain = c.perChain;
        s.pointsPerCombo = c.perCombo;
        s.pointsPerButterfly = c.perButterfly;
        ScoreManager m;
        m.Initialize(100, &s);
        for (int32_t t : m.starsScore)
            EXPECT_GT(t, 0);
        EXPECT_GT(m.maxScore, 0);
        m.AddPoints(3, true, {});
        m.AddPoints(3, true, {});
        m.AddPoints(3, false, {});
        m.AddPoints(3, false, {});
        m.ScoreButterfly({});
        m.ScoreButterfly({});
        m.AddFinalPoints(kTop);
        EXPECT_EQ(m.score, kTop);
        EXPECT_EQ(m.pointsLabel.front(), '+');
        EXPECT_EQ(m.pointsLabel.find('-'), std::string::npos) << m.pointsLabel;
        EXPECT_GE(m.fillBarPercent, 0.0f);
    }
}

TEST(ScoreManager, ChainStepsByShots) {
    const GameSettings s = Settings();
    ScoreManager m;
    m.Initialize(100, &s);
    m.AddPoints(3, true, {});
    EXPECT_EQ(m.score, 3 * 10 + 10);
    EXPECT_EQ(m.comboLabelRequests, 0) << "the first chain step shows no label";
    m.AddPoints(3, true, {});
    EXPECT_EQ(m.score, 40 + 30 + 20);
    EXPECT_EQ(m.comboLabel, "Chain x2");
    EXPECT_EQ(m.lastSound, static_cast<int>(Sounds::Core_ChainRmvd));
    EXPECT_EQ(m.pointsLabel, "+50");
    m.AddPoints(3, true, {});
    EXPECT_EQ(m.praiseLabel, m.wellPlayedLoc);
    // A miss ends the chain and the combo; a closure without match ends the combo only.
    m.comboCount = 2;
    m.NoMatch(false);
    EXPECT_EQ(m.chainCount, 3);
    EXPECT_EQ(m.comboCount, 0);
    m.comboCount = 2;
    m.NoMatch(true);
    EXPECT_EQ(m.chainCount, 0);
    EXPECT_EQ(m.comboCount, 0);
}

TEST(ScoreManager, ComboStepsByClosures) {
    const GameSettings s = Settings();
    ScoreManager m;
    m.Initialize(100, &s);
    struct Step {
        Sounds sound;
        const char* label;
    };
    const Step steps[] = {{Sounds::Core_Combo1, "Combo x1"}, {Sounds::Core_Combo2, "Combo x2"},
                          {Sounds::Core_Combo3, "Combo x3"}, {Sounds::Core_Combo4, "Combo x4"},
                          {Sounds::Core_Combo5, "Combo x5"}, {Sounds::Core_Combo5, "Combo x6"}};
    for (const Step& st : steps) {
        m.AddPoints(3, false, {});
        EXPECT_EQ(m.lastSound, static_cast<int>(st.sound)) << st.label;
        EXPECT_EQ(m.comboLabel, st.label);
        EXPECT_FLOAT_EQ(m.lastSoundVolume, 0.2f);
    }
    // 3 x 10 + 10 x k for k = 1..6
    EXPECT_EQ(m.score, 6 * 30 + 10 * (1 + 2 + 3 + 4 + 5 + 6));
}

TEST(ScoreManager, OneGainCanWinSeveralStars) {
    const GameSettings s = Settings();
    ScoreManager m;
    m.Initialize(100, &s);
    m.AddPoints(260, false, {});  // 2600 + 10
    EXPECT_EQ(m.currenStar, 2);
    EXPECT_EQ(m.starAnimationsStarted, 2);
    EXPECT_EQ(m.StarsWon(), 2);
    m.AddFinalPoints(900);
    EXPECT_EQ(m.currenStar, 3);
    EXPECT_EQ(m.starAnimationsStarted, 2) << "final points fill the markers without flying stars";
    EXPECT_EQ(m.StarsWon(), 3);
    EXPECT_FLOAT_EQ(m.fillBarPercent, 3510.0f / 3850.0f);
}

TEST(ScoreManager, ButterflyPoints) {
    const GameSettings s = Settings();
    ScoreManager m;
    m.Initialize(10, &s);
    m.ScoreButterfly({});
    EXPECT_EQ(m.score, 500);
    EXPECT_EQ(m.pointsLabel, "+500");
    EXPECT_EQ(m.currenStar, 3);
}

}  // namespace
}  // namespace pellix
