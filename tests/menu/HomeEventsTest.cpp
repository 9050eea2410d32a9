// The local events and the tournament on the home screen as the game wires them: the queue shows
// their popups in order, the widgets and the tournament icon take their places in the widget
// columns, and a claim pays once and flies to the counters.
#include <algorithm>
#include <string>
#include <vector>

#include "app/LiveOpsWiring.h"
#include "events/tournament/TournamentManager.h"
#include "events/tournament/ui/TournamentIcon.h"
#include "events/tournament/ui/TournamentPopup.h"
#include "liveops/LocalLiveOpsManager.h"
#include "liveops/ui/LocalEventPopup.h"
#include "liveops/ui/LocalEventWidgetView.h"
#include "menu/HomeFixture.h"
#include "menu/WidgetManager.h"

namespace pellix::testing_menu {
namespace {

using engine::GameObject;

class HomeEvents : public HomeTest {
protected:
    // The fixture's clock reads Friday 30 May 2025, noon: day 150 of the year.
    static constexpr int32_t kToday = 150;

    void SetUp() override {
        HomeTest::SetUp();
        app::InstallLiveOpsHome();
        LocalLiveOpsManager::designEvent = [this](const std::string& name, float) {
            designEvents.push_back(name);
        };
        LocalLiveOpsManager::reportCurrency = [](const std::string&, int, const std::string&,
                                                 const std::string&) {};
        TournamentManager::designEvent = [](const std::string&, float) {};
        TournamentManager::remoteConfig = [](const std::string&) { return std::string(); };
    }
    void TearDown() override {
        HomeTest::TearDown();
        LocalLiveOpsManager::designEvent = nullptr;
        LocalLiveOpsManager::reportCurrency = nullptr;
        TournamentManager::designEvent = nullptr;
        TournamentManager::remoteConfig = nullptr;
        TournamentManager::openTournamentPopup = nullptr;
    }

    // The events' manager with the test's list, made before the home scene (which then keeps it).
    static LocalLiveOpsManager& Events(std::vector<LocalEvent> events) {
        auto* m = GameObject::Create("LiveOps")->AddComponent<LocalLiveOpsManager>();
        m->liveOpsSettings.localEvents = std::move(events);
        return *m;
    }
    static LocalEvent Event(LocalEventType type, int target, int dayOfWeek, int length) {
        LocalEvent e;
        e.name = "ev_" + std::string(LocalEventTypeName(type));
        e.type = type;
        e.targetAmount = target;
        e.dayOfWeek = dayOfWeek;
        e.eventLengthInDays = length;
        e.eventIcon = "Events/" + std::string(LocalEventTypeName(type));
        return e;
    }
    // A running tournament in the store, ending in `seconds`.
    void StoreTournament(int32_t score, int64_t seconds) {
        TournanentData d;
        d.score = score;
        d.endTimeLong = static_cast<int64_t>(clock.UtcNowSeconds()) + seconds;
        for (int i = 0; i < 49; ++i) {
            d.names.push_back("Bot" + std::to_string(i));
            d.scores.push_back(1);
            d.finalScores.push_back(100);
            d.progressAC.push_back(0);
        }
        store->SetString("tournamentdata", d.ToJson());
    }
    void StepUntilClosed() {
        // The popup lets go of `instance` when it starts to pop out; its object goes after.
        for (int i = 0; i < 3 * kSecond && SceneHas("LocalEventPopup"); ++i)
            Step();
    }

    std::vector<std::string> designEvents;
};

TEST_F(HomeEvents, TheQueueShowsTheOngoingThenTheWonEventAndTheClaimPaysOnce) {
    PlayerData& p = Player(12);
    // Last period's FirstTry was won and never claimed.
    p.leTypes = {"FirstTry"};
    p.leDates = {kToday};
    p.leCollected = {3};
    p.leClaimed = {false};
    p.leShown = {true};
    SaveManager::SavePlayerData();
    LocalEvent bomb = Event(LocalEventType::Bomb, 10, 5, 3);  // Friday to Sunday: new today
    bomb.coins = 50;
    LocalEvent firstTry = Event(LocalEventType::FirstTry, 3, 0, 1);
    firstTry.coins = 200;
    firstTry.bonus1 = 2;
    Events({bomb, firstTry});

    MenuManager& m = Home();
    Step();
    ASSERT_NE(LocalEventPopup::instance, nullptr);
    EXPECT_EQ(LocalEventPopup::instance->content.localEvent.type, LocalEventType::Bomb);
    EXPECT_FALSE(LocalEventPopup::instance->content.finished);
    EXPECT_EQ(m.currentPopup.get(), LocalEventPopup::instance->gameObject());
    // The running event's widget sits in the widget columns; the won one has none.
    ASSERT_NE(m.widgetManager, nullptr);
    ASSERT_EQ(m.widgetManager->Widgets.size(), 1u);
    EXPECT_EQ(m.widgetManager->Widgets[0]->key, "Bomb");
    EXPECT_EQ(m.widgetManager->Widgets[0]->secondsLeft, 60 * 3600) << "to Monday 00:00";
    EXPECT_EQ(LocalEventWidgetView::TimerTextOf(LocalEventType::Bomb), "60:00:00");

    LocalEventPopup::instance->Close();
    StepUntilClosed();
    Step(2);
    ASSERT_NE(LocalEventPopup::instance, nullptr) << "the won event follows";
    LocalEventPopup* won = LocalEventPopup::instance;
    EXPECT_EQ(won->content.localEvent.type, LocalEventType::FirstTry);
    EXPECT_TRUE(won->content.finished);

    won->Claim();
    won->Claim();
    EXPECT_EQ(SaveManager::playerData->coins, 350 + 200);
    EXPECT_EQ(SaveManager::playerData->bonus1, 2);
    PlayerData saved;
    ASSERT_TRUE(saved.ReadJsonText(store->GetString(SaveManager::kPlayerDataKey)));
    EXPECT_EQ(saved.coins, 550);
    ASSERT_EQ(saved.leClaimed.size(), 2u);
    EXPECT_TRUE(saved.leClaimed[0]);
    won->Close();
    StepUntilClosed();
    EXPECT_EQ(LocalEventPopup::instance, nullptr);
    EXPECT_TRUE(SceneHas("WonItem")) << "the bonus flies to its counter";
    Step(3 * kSecond);
    EXPECT_EQ(SaveManager::playerData->coins, 550);

    // The next visit shows neither again.
    Home();
    Step(kSecond);
    EXPECT_EQ(LocalEventPopup::instance, nullptr);
    EXPECT_EQ(SaveManager::playerData->coins, 550);
    EXPECT_EQ(
        std::count(designEvents.begin(), designEvents.end(), "challenge_complete:ev_FirstTry"), 1);
}

TEST_F(HomeEvents, TheTournamentIconTakesAWidgetPlaceAndOpensTheList) {
    Player(12);
    StoreTournament(12, 3725);
    Events({Event(LocalEventType::Bomb, 10, 5, 3)});
    MenuManager& m = Home();
    Step();
    ASSERT_NE(TournamentIcon::instance, nullptr);
    ASSERT_EQ(m.widgetManager->Widgets.size(), 2u);
    EXPECT_EQ(m.widgetManager->Widgets[1]->key, "Tournament");
    EXPECT_EQ(TournamentIcon::instance->timer, "1:02:05");
    // The queue's popup (the new Bomb event) is closed first.
    ASSERT_NE(LocalEventPopup::instance, nullptr);
    LocalEventPopup::instance->Close();
    StepUntilClosed();

    TournamentIcon::instance->OpenTournament();
    Step();
    ASSERT_NE(TournamentPopup::instance, nullptr);
    EXPECT_EQ(m.TopPopup(), TournamentPopup::instance->gameObject());
}

TEST_F(HomeEvents, AFinishedTournamentOpensItsListAndTheClaimStartsOver) {
    Player(12);
    StoreTournament(30, -10);
    Events({});
    MenuManager& m = Home();
    Step(3);
    EXPECT_EQ(TournamentIcon::instance, nullptr) << "no icon for a finished tournament";
    ASSERT_NE(TournamentPopup::instance, nullptr);
    EXPECT_TRUE(TournamentPopup::instance->finished);
    EXPECT_TRUE(m.CurrentPopupOpen());
    TournamentPopup::instance->Claim();
    EXPECT_EQ(TournamentManager::instance->tournanentData.score, 0);
}

}  // namespace
}  // namespace pellix::testing_menu
