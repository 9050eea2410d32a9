// The stored tournament: its member order, repair of a damaged record, the reward and the claim.
#include <gtest/gtest.h>

#include "TournamentFixture.h"
#include "events/tournament/TournamentReward.h"

using namespace pellix;

class TournamentRecord : public pellix::testing::TournamentTest {
protected:
    std::string Stored() const { return store->GetString("tournamentdata"); }
};

// Compares the whole text, so a change in member order fails as well as a wrong value. The fixture
// also sets endTime, which must not appear in the stored record.
TEST_F(TournamentRecord, IsStoredWithItsMembersInOrder) {
    TournamentManager& m = Running(4, {7});
    m.tournanentData.names = {"GoldPanda42"};
    m.SendStars(1);
    EXPECT_EQ(Stored(), "{\"score\":5,\"endTimeLong\":" + std::to_string(kNow + 3600) +
                            ",\"names\":[\"GoldPanda42\"],\"scores\":[7],\"finalScores\":[7],"
                            "\"progressAC\":[0]}");
    // A reset stores an empty record; it does not remove the key.
    m.ResetTournament();
    EXPECT_EQ(Stored(),
              "{\"score\":0,\"endTimeLong\":0,\"names\":[],\"scores\":[],"
              "\"finalScores\":[],\"progressAC\":[]}");
}

// Repair keeps what can still be used. Lists that do not fit together or point to a missing curve
// cost all the bots but not the score, a score of the wrong type becomes 0 while the bot stays,
// and text that cannot be parsed gives an empty tournament.
TEST_F(TournamentRecord, ADamagedRecordIsKeptAsideAndRepaired) {
    const std::string end = std::to_string(kNow + 3600);
    struct Case {
        const char* what;
        std::string text;
        int32_t score;  // after the repair
        size_t bots;
    } cases[] = {
        {"lists of unequal length",
         "{\"score\":9,\"endTimeLong\":" + end +
             ",\"names\":[\"A\",\"B\"],\"scores\":[1],\"finalScores\":[5,6],\"progressAC\":[0,0]}",
         9, 0},
        {"curve out of range",
         "{\"score\":9,\"endTimeLong\":" + end +
             ",\"names\":[\"A\"],\"scores\":[1],\"finalScores\":[5],\"progressAC\":[99]}",
         9, 0},
        {"a member of the wrong type",
         "{\"score\":\"nine\",\"endTimeLong\":" + end +
             ",\"names\":[\"A\"],\"scores\":[1],\"finalScores\":[5],\"progressAC\":[0]}",
         0, 1},
        {"not JSON", "{\"score\":9,", 0, 0},
        {"nested too deeply", std::string(5000, '[') + std::string(5000, ']'), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store->SetString("tournamentdata", c.text);
        // The first kept copy is never replaced, so without this the later cases would find the
        // text of the first one.
        store->DeleteKey("tournamentdata_unreadable");
        TournamentManager& m = StartApp();
        EXPECT_EQ(m.tournanentData.score, c.score);
        EXPECT_EQ(m.tournanentData.Bots(), c.bots);
        // An empty text means no damage. The number of curves is passed in because each progressAC
        // value must be an index into them.
        EXPECT_EQ(m.tournanentData.Damage(m.settings.progressACs.size()), "");
        EXPECT_EQ(store->GetString("tournamentdata_unreadable"), c.text);
        m.GetRank();  // the repaired lists are safe to use
        m.BuildList("You");
    }
    // A second damaged record never replaces the first kept copy.
    const std::string first = store->GetString("tournamentdata_unreadable");
    store->SetString("tournamentdata", "[1,2");
    StartApp();
    EXPECT_EQ(store->GetString("tournamentdata_unreadable"), first);
    // The later copy gets the clock's time added to its key, and the clock still stands at kNow.
    EXPECT_EQ(store->GetString("tournamentdata_unreadable_" + std::to_string(kNow)), "[1,2");
    // A sound record keeps nothing aside.
    store->SetString("tournamentdata",
                     "{\"score\":0,\"endTimeLong\":0,\"names\":[],"
                     "\"scores\":[],\"finalScores\":[],\"progressAC\":[]}");
    // Counted after the sound record is stored, so one more key after the start could only come
    // from the start itself.
    const size_t keys = store->Entries().size();
    StartApp();
    EXPECT_EQ(store->Entries().size(), keys);
}

TEST_F(TournamentRecord, RewardAmountsAreCheckedAndKeysNameTheField) {
    PlayerData p;
    // Three of the coins entries must be dropped: one is no number, one is negative, and
    // 99999999999 is above the int32 limit of 2147483647. Spaces around a number are accepted,
    // gems are paid as coins, and booster3 is left out without touching another field.
    const GrantedRewards granted = TournamentReward::Grant({{"bonus1", "2"},
                                                            {"booster2", "3"},
                                                            {"booster3", "5"},
                                                            {"gems", "40"},
                                                            {"coins", "abc"},
                                                            {"coins", "-5"},
                                                            {"coins", "99999999999"},
                                                            {"bonus3", " 7 "}},
                                                           p);
    EXPECT_EQ(granted,
              (GrantedRewards{{"bonus1", 2}, {"booster2", 3}, {"coins", 40}, {"bonus3", 7}}));
    EXPECT_EQ(p.bonus1, 2);
    EXPECT_EQ(p.booster2, 3);
    // The 40 comes from the gems entry alone.
    EXPECT_EQ(p.coins, 40);
    EXPECT_EQ(p.bonus3, 7);
    EXPECT_EQ(p.booster1, 0);
}

TEST_F(TournamentRecord, TheSettingsNameEveryBadNumberWithItsKeyAndRange) {
    // Reading goes over the defaults, so a refused value can be recognised by the default still
    // being there.
    TournamentSettings s = TournamentSettings::Defaults();
    std::vector<std::string> problems;
    s.ReadJson(nlohmann::ordered_json::parse(R"({"lengthInHours": 0, "maxPlayers": 5000,
        "progressACs": [[[0, 0], [0.5, 2]]], "overallScoresAC": [[0.5, 1], [0.2, 1]],
        "rewards": [[{"key": "coins", "amount": "0"}, {"key": "bonus1", "amount": "2"}], 5]})"),
               &problems);
    // Stops the test on a different count, because the checks below index the list up to 5.
    ASSERT_EQ(problems.size(), 6u);
    EXPECT_NE(problems[0].find("\"lengthInHours\" is 0; it must be a whole number from 1 to 1440"),
              std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("\"maxPlayers\" is 5000"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("\"progressACs\"[0]"), std::string::npos) << problems[2];
    EXPECT_NE(problems[3].find("\"overallScoresAC\""), std::string::npos) << problems[3];
    EXPECT_NE(problems[4].find("\"rewards\"[0][0] \"amount\" is \"0\""), std::string::npos)
        << problems[4];
    EXPECT_NE(problems[5].find("\"rewards\"[1]"), std::string::npos) << problems[5];
    // The 0 was refused, so the default length stays.
    EXPECT_EQ(s.lengthInHours, 72);
    EXPECT_EQ(s.progressACs.size(), TournamentSettings::Defaults().progressACs.size());
    // The unreadable second tier stays as an empty one. Dropping it would move later tiers up to
    // ranks they are not meant for.
    ASSERT_EQ(s.rewards.size(), 2u);
    // Only the coins entry with amount 0 is lost; the bonus1 entry beside it stays.
    EXPECT_EQ(s.rewards[0].size(), 1u);
    EXPECT_TRUE(s.rewards[1].empty());

    // The shipped file: whole, with a reward for each of the first twenty ranks.
    problems.clear();
    const TournamentSettings shipped = StartApp().settings;
    EXPECT_EQ(shipped.maxPlayers, 50);
    for (int rank = 1; rank <= 20; ++rank)
        EXPECT_FALSE(shipped.RewardTier(rank)->empty()) << rank;
    // Compares addresses: the last of the 50 ranks must get the last tier itself.
    EXPECT_EQ(shipped.RewardTier(50), &shipped.rewards.back());
}

TEST_F(TournamentRecord, TheClaimReportsPaysAndStartsOverInOneWrite) {
    // Rank 7 with 1234 stars.
    TournamentManager& m = Running(1234, {2000, 2000, 2000, 2000, 2000, 2000, 1000, 5});
    // Only the seventh tier holds anything, so a claim that picked a neighbouring tier would come
    // back empty.
    m.settings.rewards = {{}, {}, {}, {}, {}, {}, {{"coins", "250"}, {"bonus2", "1"}}, {}};
    EXPECT_TRUE(m.Claim().empty()) << "still running";
    // The tournament ends at kNow + 3600; this is one second later.
    clock.SetUtc(static_cast<double>(kNow + 3601));
    // A copy, because the claim changes the live record.
    const PlayerData before = *SaveManager::playerData;
    // Starts the count at zero so that only the claim's own writes are seen. One write for both
    // records is what keeps payment and reset together.
    store->writeCount = 0;
    EXPECT_EQ(m.Claim(), (GrantedRewards{{"coins", 250}, {"bonus2", 1}}));
    EXPECT_EQ(store->writeCount, 1);
    // The rank has two digits. The stars come twice, first as whole hundreds: 1234 gives 012, then
    // 1234.
    EXPECT_EQ(designEvents,
              (std::vector<std::string>{"tournament_ranking:07", "tournament_stars:012:1234"}));
    PlayerData saved;
    ASSERT_TRUE(saved.ReadJsonText(store->GetString("playerdata")));
    EXPECT_EQ(saved.coins, before.coins + 250);
    EXPECT_EQ(saved.bonus2, before.bonus2 + 1);
    // Restarting reads the tournament from the store, which shows that the reset was saved and not
    // just made in memory.
    EXPECT_EQ(StartApp().tournanentData.score, 0);
    // StartApp above has replaced the manager, so this second claim goes through the new one.
    EXPECT_TRUE(manager->Claim().empty()) << "paid once";

    // A store that refuses the write: nothing paid, nothing reset, nothing reported.
    TournamentManager& again = Running(10, {20});
    again.settings.rewards = {{{"coins", "100"}}};
    clock.SetUtc(static_cast<double>(kNow + 3601));
    designEvents.clear();
    const PlayerData kept = *SaveManager::playerData;
    // Switched on only after the tournament is set up, so the claim is what meets the failure.
    store->failWrites = true;
    EXPECT_TRUE(again.Claim().empty());
    EXPECT_EQ(*SaveManager::playerData, kept);
    // Score and player both keep their values in memory too, so the reward is still there to be
    // claimed.
    EXPECT_EQ(again.tournanentData.score, 10);
    EXPECT_TRUE(designEvents.empty());
}
