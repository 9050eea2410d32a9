// The local events and the tournament fed by the real board outcome: a won level counts into
// the running events and sends its stars, a loss and a level left mid-play restart the in-a-row
// events, and the lose popups list the running events' progress with their pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/LiveOpsWiring.h"
#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "board/GameManager.h"
#include "board/ScoreManager.h"
#include "board/harness/BoardHarness.h"
#include "boardview/ConfirmQuit.h"
#include "boardview/LastChanceManager.h"
#include "boardview/LoseManager.h"
#include "boardview/PauseManager.h"
#include "boardview/WinManager.h"
#include "data/SaveManager.h"
#include "engine/io/PreferenceStore.h"
#include "engine/scene/GameObject.h"
#include "events/tournament/TournamentManager.h"
#include "liveops/LocalLiveOpsManager.h"

namespace pellix::testing_board {
namespace {

using T = LocalEventType;

// Plays wins, a loss, a quit and a killed app on a real board and checks what the local events and
// the tournament make of them. StartLevel builds a board, restores the carried event lists and
// starts the managers; Win ends the level and keeps the stored record for the next StartLevel. A
// test can thus chain levels as one player would, although each board begins from a reset process.
// Most expectations are read back from the stored preferences, so they also prove that the
// progress was saved.
LocalEvent Daily(T type, int target) {
    LocalEvent e;
    e.name = "ev_" + std::string(LocalEventTypeName(type));
    e.type = type;
    e.targetAmount = target;
    e.dayOfWeek = 0;  // a period every day: runs whatever the test machine's date
    e.eventLengthInDays = 1;
    e.coins = 10;
    // The popup tests expect exactly this text: a Bomb event gives "Events/Bomb".
    e.eventIcon = "Events/" + std::string(LocalEventTypeName(type));
    return e;
}

// A board whose services are the game's, with the events' and the tournament's managers made
// after it (the board resets the process), the player's event lists carried over from the
// record `carried` as a restarted app would read them.
class EventOutcome : public ::testing::Test {
protected:
    // These hooks are static and would outlive the test, so they are cleared, but only after the
    // board that may still use them is gone.
    void TearDown() override {
        board.reset();
        LocalLiveOpsManager::designEvent = nullptr;
        LocalLiveOpsManager::reportCurrency = nullptr;
        TournamentManager::designEvent = nullptr;
        TournamentManager::remoteConfig = nullptr;
    }

    void StartLevel(const std::vector<LocalEvent>& events, int tries = 1) {
        // Destroys the old board first. Assignment alone would build the new one while the old one
        // still existed and then tear the old one down on top of it.
        board.reset();
        HarnessOptions o;
        o.services = &services;
        board = std::make_unique<BoardHarness>(StraightLevel(20.0f, 30), o);
        // Fetched only after the board is built, because building it resets the process and with
        // it the player's record.
        PlayerData& p = *SaveManager::playerData;
        // Only the event lists are carried over. The level and the other fields keep the new
        // board's values, apart from those set below.
        p.leTypes = carried.leTypes;
        p.leDates = carried.leDates;
        p.leCollected = carried.leCollected;
        p.leClaimed = carried.leClaimed;
        p.leShown = carried.leShown;
        p.tries = tries;
        p.coins = 500;
        // The home visit before the level: the managers start while no level is in progress.
        p.leftDuringLastLevel = false;
        SaveManager::SavePlayerData();
        // Empty before the first win of a test, in which case no tournament record is written and
        // the tournament starts fresh.
        if (!carriedTournament.empty())
            engine::Preferences::Get().SetString("tournamentdata", carriedTournament);
        LocalLiveOpsManager::designEvent = [](const std::string&, float) {};
        LocalLiveOpsManager::reportCurrency = [](const std::string&, int, const std::string&,
                                                 const std::string&) {};
        TournamentManager::designEvent = [](const std::string&, float) {};
        TournamentManager::remoteConfig = [](const std::string&) { return std::string(); };
        live = engine::GameObject::Create("LiveOps")->AddComponent<LocalLiveOpsManager>();
        // The events have to be in the settings before DisplayLocalEvents, which starts them.
        live->liveOpsSettings.localEvents = events;
        live->DisplayLocalEvents();
        tournament = engine::GameObject::Create("Tournament")->AddComponent<TournamentManager>();
        // Raised only now that the managers have started. Had it been set earlier, they would have
        // taken the level for one left mid-play and restarted the in-a-row events.
        SaveManager::playerData->leftDuringLastLevel = true;
        SaveManager::SavePlayerData();
        board->Step();
    }

    // Wins with `stars`: the score sits on that star's threshold and the last ball is at the
    // exit, so no final points move it.
    void Win(int stars) {
        GameManager& gm = board->gm();
        // Counts the level's balls as all spawned, in keeping with the tracks being emptied below.
        gm._GameData.ballInitiated = gm._ballTargets;
        for (auto& chain : gm.ballsOnPath) {
            for (Ball* b : chain) {
                b->onPath = false;
                gm._BallPool->PutBallBackToPool(b);
            }
            // Cleared after the inner loop, which is still walking the chain while it hands the
            // balls back.
            chain.clear();
        }
        // The counts are kept apart from the chains, so they have to be zeroed as well to agree
        // with them.
        std::fill(gm.ballsOnPathCount.begin(), gm.ballsOnPathCount.end(), 0);
        // The thresholds count from 0, so three stars use starsScore[2], and stars must be at
        // least 1.
        gm.scoreManager->score = gm.scoreManager->starsScore[stars - 1];
        gm.Win(gm._Paths[0].Length(), 0);
        // The win popup appears some frames after Win is called, so the saved record is taken only
        // once it exists.
        ASSERT_TRUE(board->StepUntil([] { return WinManager::instance != nullptr; }, 900));
        ASSERT_EQ(gm.scoreManager->StarsWon(), stars);
        carried = Saved();
        carriedTournament = engine::Preferences::Get().GetString("tournamentdata");
    }

    // Parses the stored text into a new record, so a change that reached only the record in memory
    // does not show up here.
    static PlayerData Saved() {
        PlayerData p;
        EXPECT_TRUE(
            p.ReadJsonText(engine::Preferences::Get().GetString(SaveManager::kPlayerDataKey)));
        return p;
    }
    // The stored progress of each tracked type.
    static std::map<std::string, int> SavedProgress() {
        std::map<std::string, int> out;
        const PlayerData p = Saved();
        // leTypes and leCollected run in parallel: the same index belongs to the same event.
        for (size_t i = 0; i < p.leTypes.size(); ++i)
            out[p.leTypes[i]] = p.leCollected[i];
        return out;
    }
    // Returns -1 for an event that is not running, to tell it apart from one with no progress.
    int Progress(T type) const {
        auto it = live->CurrentEvents().find(type);
        return it == live->CurrentEvents().end() ? -1 : it->second.collected;
    }

    // Declared before board, which is given its address, so that it is also destroyed after it.
    app::WithLiveOps<BoardServices> services;
    std::unique_ptr<BoardHarness> board;
    PlayerData carried;
    std::string carriedTournament;
    // Both point to components made by the latest StartLevel and are replaced by the next call.
    LocalLiveOpsManager* live = nullptr;
    TournamentManager* tournament = nullptr;
};

TEST_F(EventOutcome, AThreeStarFirstTryWinCountsTheLevelsStatisticsAndSavesThemWithTheLevel) {
    StartLevel({Daily(T::ThreeStars, 5), Daily(T::ThreeStarsInARow, 5), Daily(T::FirstTry, 5),
                Daily(T::FinishXLevels, 5), Daily(T::VictoryInARow, 5), Daily(T::Bomb, 10),
                Daily(T::Red, 50), Daily(T::Arrow, 5)});
    const int level = SaveManager::playerData->level;
    // Written straight into the level's statistics instead of being played for; index 1 of the
    // colours is the one counted as Red.
    board->gm()._GameData.bombTriggered = 2;
    board->gm()._GameData.colorDestroyed[1] = 7;
    Win(3);
    const std::map<std::string, int> want = {{"ThreeStars", 1},    {"ThreeStarsInARow", 1},
                                             {"FirstTry", 1},      {"FinishXLevels", 1},
                                             {"VictoryInARow", 1}, {"Bomb", 2},
                                             {"Red", 7},           {"Arrow", 0}};
    EXPECT_EQ(SavedProgress(), want) << "one save holds the progress and the next level";
    EXPECT_EQ(Saved().level, level + 1);
    EXPECT_EQ(Progress(T::Bomb), 2);
    // Holds what this win alone added, which equals the total here because the event began at 0.
    EXPECT_EQ(live->CurrentEvents().at(T::Bomb).justCollectedItems, 2);

    // The tournament started with the level's stars.
    EXPECT_EQ(tournament->tournanentData.score, 3);
    EXPECT_FALSE(tournament->HasFinishedTournament());
}

TEST_F(EventOutcome, ALaterTwoStarWinOnALaterTryRestartsTheInARowEventsUnlessWon) {
    struct Case {
        int inARowTarget;
        int afterSecondWin;
    };
    // With target 5 the row stands at 1 after the first win and the two-star win sets it back to
    // 0. With target 1 the first win completes it, and a completed event keeps its progress.
    for (const Case c : {Case{5, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.inARowTarget);
        // Both cases run in one fixture, so without this the second would begin with the first
        // one's progress and its 5 tournament stars.
        carried = PlayerData{};
        carriedTournament.clear();
        const std::vector<LocalEvent> events = {Daily(T::ThreeStarsInARow, c.inARowTarget),
                                                Daily(T::ThreeStars, 5), Daily(T::FirstTry, 5),
                                                Daily(T::VictoryInARow, 5)};
        StartLevel(events);
        Win(3);
        StartLevel(events, /*tries=*/2);
        Win(2);
        const std::map<std::string, int> progress = SavedProgress();
        EXPECT_EQ(progress.at("ThreeStarsInARow"), c.afterSecondWin);
        EXPECT_EQ(progress.at("ThreeStars"), 1) << "two stars add nothing";
        EXPECT_EQ(progress.at("FirstTry"), 1) << "won on the second try";
        // A two-star win on a second try is still a win, so this row goes on from 1 to 2.
        EXPECT_EQ(progress.at("VictoryInARow"), 2);
        EXPECT_EQ(tournament->tournanentData.score, 5) << "3 + 2 stars";
    }
}

TEST_F(EventOutcome, ALevelLeftMidPlayRestartsTheInARowEventsAtTheNextStart) {
    const std::vector<LocalEvent> events = {Daily(T::VictoryInARow, 5), Daily(T::FinishXLevels, 5)};
    StartLevel(events);
    Win(3);
    // The next level starts (the board marks it in progress and saves) and the app is killed.
    StartLevel(events);
    ASSERT_TRUE(Saved().leftDuringLastLevel);
    // Stands for the restart: the record in memory is dropped and read again from the preferences,
    // with the in-progress flag still set.
    SaveManager::ResetForTests();
    SaveManager::LoadPlayerData();
    engine::Destroy(live->gameObject());
    // Gives the destroyed manager a frame to go before its successor is made.
    board->Step();
    live = engine::GameObject::Create("LiveOps")->AddComponent<LocalLiveOpsManager>();
    live->liveOpsSettings.localEvents = events;
    live->DisplayLocalEvents();
    // The new manager finds the flag set, so the row falls from 1 to 0, while the plain count of
    // finished levels keeps its 1. It also clears the flag, so the restart happens once.
    const std::map<std::string, int> want = {{"VictoryInARow", 0}, {"FinishXLevels", 1}};
    EXPECT_EQ(SavedProgress(), want);
    EXPECT_FALSE(Saved().leftDuringLastLevel);
}

TEST_F(EventOutcome, ALostLevelListsTheRunningEventsWithTheirPicturesThenRestartsTheRow) {
    const std::vector<LocalEvent> events = {Daily(T::VictoryInARow, 5), Daily(T::Bomb, 10),
                                            Daily(T::FinishXLevels, 5)};
    StartLevel(events);
    Win(3);
    StartLevel(events);
    SaveManager::playerData->lives = 5;
    board->gm()._GameData.bombTriggered = 3;
    // No shots are fired, so the chain simply runs on until the level is lost.
    ASSERT_TRUE(board->StepUntil([&] { return board->gm().gameLost; }, 20000));
    LastChanceManager* offer = LastChanceManager::instance;
    ASSERT_NE(offer, nullptr);
    // The first skip only lists the events; the loss is not applied until the second.
    offer->SkipContinue();
    ASSERT_EQ(offer->rowsShown.size(), 3u);
    // The rows do not follow the order of the events above, where VictoryInARow came first. They
    // keep the fixed order of the achievement rows.
    EXPECT_EQ(offer->rowsShown[0].eventType, "Bomb");
    EXPECT_EQ(offer->rowsShown[0].count, 3);
    EXPECT_EQ(offer->rowsShown[0].icon, "Events/Bomb");
    EXPECT_EQ(offer->rowsShown[1].eventType, "FinishXLevels");
    EXPECT_EQ(offer->rowsShown[2].icon, "Events/VictoryInARow");
    EXPECT_EQ(LoseManager::instance, nullptr);
    EXPECT_EQ(Progress(T::VictoryInARow), 1);

    // The second skip opens the lose popup and applies the loss, which sets the row from 1 back to
    // 0.
    offer->SkipContinue();
    ASSERT_NE(LoseManager::instance, nullptr);
    EXPECT_EQ(Progress(T::VictoryInARow), 0);
    EXPECT_EQ(Progress(T::FinishXLevels), 1);
    // Bomb stays at 0 although the popup showed 3: what was collected in a lost level is listed
    // but not added to the event.
    const std::map<std::string, int> want = {
        {"VictoryInARow", 0}, {"Bomb", 0}, {"FinishXLevels", 1}};
    EXPECT_EQ(SavedProgress(), want) << "saved with the life taken";
}

TEST_F(EventOutcome, TheQuitConfirmationListsTheRunningEventsWithTheirPictures) {
    StartLevel({Daily(T::FirstTry, 5)});
    board->gm().PauseGame();
    // Lets the pause popup come up before its Quit is used.
    board->Step(21);
    PauseManager::instance->Quit();
    ConfirmQuit* confirm = PauseManager::instance->confirmQuit;
    ASSERT_NE(confirm, nullptr);
    ASSERT_EQ(confirm->rowsShown.size(), 1u);
    EXPECT_EQ(confirm->rowsShown[0].eventType, "FirstTry");
    EXPECT_EQ(confirm->rowsShown[0].icon, "Events/FirstTry");
    // The popup shows its list of achievements in place of the lost-life part.
    EXPECT_TRUE(confirm->achievementsGO->activeSelf());
    EXPECT_FALSE(confirm->loseLifeGO->activeSelf());
}

}  // namespace
}  // namespace pellix::testing_board
