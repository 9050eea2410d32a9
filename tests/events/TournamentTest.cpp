// The tournament's rules: ranks, texts, a new tournament and its bots, the remote top score.
#include <gtest/gtest.h>

#include "TournamentFixture.h"

using namespace pellix;

class Tournament : public pellix::testing::TournamentTest {};

TEST_F(Tournament, ThePlayerWinsTiesAndRanksBelowEveryBotAbove) {
    // Equal to the best bot: first.
    TournamentManager& m = Running(40, {40, 12, 40, 7});
    EXPECT_EQ(m.GetRank(), 1);
    auto rows = m.BuildList("You");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_TRUE(rows[0].isMainPlayer);
    EXPECT_EQ(rows[0].rank, 1);
    // Equal bots: the later one in the stored order goes first.
    EXPECT_EQ(rows[1].name, "Bot2");
    EXPECT_EQ(rows[2].name, "Bot0");
    EXPECT_EQ(rows[4].rank, 5);

    // Twelve bots above: thirteenth, placed right after them.
    std::vector<int32_t> bots(12, 90);
    bots.insert(bots.end(), {30, 50, 10, 49});
    TournamentManager& t = Running(50, bots);
    EXPECT_EQ(t.GetRank(), 13);
    rows = t.BuildList("You");
    EXPECT_TRUE(rows[12].isMainPlayer);
    EXPECT_EQ(rows[12].rank, 13);
    EXPECT_EQ(rows[13].score, 50);

    // Below every bot: last.
    rows = Running(1, {5, 6}).BuildList("You");
    EXPECT_TRUE(rows.back().isMainPlayer);
    EXPECT_EQ(rows.back().rank, 3);
}

TEST_F(Tournament, TimerAndAnalyticsTexts) {
    struct Case {
        int64_t seconds;
        const char* text;
    } timers[] = {{3725, "1:02:05"}, {90000, "25:00:00"}, {176709, "49:05:09"},
                  {0, "0:00:00"},    {59, "0:00:59"},     {-1, "00:00:00"}};
    for (const auto& c : timers)
        EXPECT_EQ(TournamentManager::TimerText(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(TournamentManager::RankingEventName(7), "tournament_ranking:07");
    EXPECT_EQ(TournamentManager::RankingEventName(13), "tournament_ranking:13");
    EXPECT_EQ(TournamentManager::StarsEventName(1234), "tournament_stars:012:1234");
    EXPECT_EQ(TournamentManager::StarsEventName(56), "tournament_stars:000:0056");
}

TEST_F(Tournament, ANewTournamentRunsForItsLengthAndItsBotsFollowTheirCurves) {
    TournamentManager& m = StartApp();
    m.SendStars(3);
    const TournanentData& d = m.tournanentData;
    const int64_t length = m.settings.LengthSeconds();
    ASSERT_GT(length, 0);
    EXPECT_EQ(d.endTimeLong, kNow + length);
    EXPECT_FALSE(m.HasFinishedTournament());
    ASSERT_EQ(d.Bots(), 49u);
    for (size_t i = 0; i < d.Bots(); ++i) {
        EXPECT_GE(d.scores[i], 1);
        EXPECT_LE(d.scores[i], 3);
        EXPECT_GE(d.progressAC[i], 0);
        EXPECT_LT(d.progressAC[i], static_cast<int32_t>(m.settings.progressACs.size()));
    }
    EXPECT_EQ(d.names[0].back() >= '0' && d.names[0].back() <= '9', true) << d.names[0];

    // Half-way each bot shows its final score x its curve at one half, and stars still count.
    clock.SetUtc(static_cast<double>(kNow + length / 2));
    const std::vector<int32_t> start = d.scores;
    m.GetRank();
    for (size_t i = 0; i < d.Bots(); ++i) {
        const auto& curve = m.settings.progressACs[static_cast<size_t>(d.progressAC[i])];
        const int32_t expected = static_cast<int32_t>(
            engine::RoundHalfEven(std::max(d.finalScores[i], 0) * curve.Evaluate(0.5f)));
        EXPECT_EQ(d.scores[i], std::max(start[i], expected)) << i;
    }
    m.SendStars(2);
    EXPECT_EQ(d.score, 5);
    EXPECT_EQ(StartApp().tournanentData.score, 5) << "stored";

    // Setting the clock far ahead gives what the end gives, no more; then it is over.
    clock.SetUtc(static_cast<double>(kNow + 10 * length));
    TournamentManager& later = StartApp();
    later.GetRank();
    EXPECT_EQ(later.tournanentData.scores, later.tournanentData.finalScores);
    EXPECT_TRUE(later.HasFinishedTournament());
    later.SendStars(3);
    EXPECT_EQ(later.tournanentData.score, 5) << "stars after the end are ignored";
}

TEST_F(Tournament, TheRemoteTopScoreSetsTheRangeOnlyWhenItIsTwoRisingPositiveNumbers) {
    auto finals = [this](const char* value) {
        remote["tmt_top_score"] = value;
        engine::Random::InitState(7);
        store->DeleteKey("tournamentdata");
        TournamentManager& m = StartApp();
        m.SendStars(1);
        return m.tournanentData.finalScores;
    };
    const auto builtIn = finals("");
    for (const char* bad : {"500", "1:2:3", "0:500", "500:500", "600:500", "a:b", "-5:10", ":"})
        EXPECT_EQ(finals(bad), builtIn) << bad;
    const auto high = finals("1000:1001");
    const TournamentSettings s = manager->settings;
    // The best bot's final score: the curve at 1/50 of the top, give or take 15.
    const double best = s.overallScoresAC.Evaluate(1.0f / 50.0f) * 1000.0;
    EXPECT_NEAR(high[0], best, 15.5);
    EXPECT_GT(high[0], builtIn[0] + 100);
}

TEST_F(Tournament, AFinishedTournamentOpensItsResultAFrameAfterTheHomeSceneStarts) {
    int opened = 0;
    TournamentManager::openTournamentPopup = [&opened] { ++opened; };
    TournamentManager& m = StartApp();
    m.SendStars(2);
    clock.SetUtc(static_cast<double>(kNow + m.settings.LengthSeconds() + 1));
    StartApp();
    engine::Engine::Frame(0.02f);  // Start
    EXPECT_EQ(opened, 0);
    engine::Engine::Frame(0.02f);
    engine::Engine::Frame(0.02f);
    EXPECT_EQ(opened, 1);
    // The home scene entered again: its duplicate manager has the live one show the result.
    engine::GameObject::Create("Again")->AddComponent<TournamentManager>();
    engine::Engine::Frame(0.02f);
    engine::Engine::Frame(0.02f);
    EXPECT_EQ(opened, 2);
}
