// Counting local-event progress from the board's outcome, in the order the board runs it.
#include <gtest/gtest.h>

#include "LiveOpsFixture.h"

using namespace pellix;
using pellix::testing::At;
using pellix::testing::Event;
using T = LocalEventType;

namespace {

std::vector<LocalEvent> DailyEvents() {
    return {Event(T::ThreeStars, 5),    Event(T::ThreeStarsInARow, 2), Event(T::FirstTry, 5),
            Event(T::FinishXLevels, 5), Event(T::VictoryInARow, 3),    Event(T::Bomb, 10),
            Event(T::Blue, 100),        Event(T::Yellow, 100)};
}

}  // namespace

class CountingTest : public pellix::testing::LiveOpsTest {
protected:
    void ExpectProgress(std::initializer_list<std::pair<T, int>> expected) {
        for (auto [type, count] : expected) {
            EXPECT_EQ(Progress(type), count) << LocalEventTypeName(type);
            EXPECT_EQ(SavedProgress(type), count) << LocalEventTypeName(type) << " (saved)";
        }
    }
};

TEST_F(CountingTest, AThreeStarFirstTryWinAdvancesEveryEventItCounts) {
    StartApp(DailyEvents()).DisplayLocalEvents();
    GameData data;
    data.bombTriggered = 2;
    data.colorDestroyed[0] = 7;
    data.freezeTriggered = 4;  // no Freeze event runs: ignored
    StartLevel();
    WinLevel(3, data);
    ExpectProgress({{T::ThreeStars, 1},
                    {T::ThreeStarsInARow, 1},
                    {T::FirstTry, 1},
                    {T::FinishXLevels, 1},
                    {T::VictoryInARow, 1},
                    {T::Bomb, 2},
                    {T::Blue, 7},
                    {T::Yellow, 0}});
    EXPECT_EQ(manager->CurrentEvents().at(T::Bomb).justCollectedItems, 2);
    EXPECT_EQ(manager->CurrentEvents().at(T::Yellow).justCollectedItems, 0);
    EXPECT_EQ(SavedProgress(T::Freeze), -1);
}

TEST_F(CountingTest, ATwoStarWinBreaksTheThreeStarRowUnlessItIsAlreadyWon) {
    StartApp(DailyEvents()).DisplayLocalEvents();
    StartLevel();
    WinLevel(3);
    StartLevel();
    WinLevel(2);
    ExpectProgress({{T::ThreeStarsInARow, 0}, {T::ThreeStars, 1}, {T::VictoryInARow, 2}});

    // Two in a row complete the event; a 2-star win after that keeps its win.
    StartLevel();
    WinLevel(3);
    StartLevel();
    WinLevel(3);
    StartLevel();
    WinLevel(2);
    ExpectProgress({{T::ThreeStarsInARow, 2}, {T::ThreeStars, 3}, {T::FinishXLevels, 5}});
}

TEST_F(CountingTest, ALostLevelBreaksTheRowsAndItsRetryIsNoFirstTry) {
    StartApp(DailyEvents()).DisplayLocalEvents();
    StartLevel();
    WinLevel(3);
    StartLevel();
    LoseLevel();
    ExpectProgress({{T::VictoryInARow, 0}, {T::ThreeStarsInARow, 0}, {T::ThreeStars, 1}});
    StartLevel();  // the retry: second try at this level
    WinLevel(3);
    ExpectProgress({{T::FirstTry, 1}, {T::VictoryInARow, 1}, {T::ThreeStarsInARow, 1}});
}

TEST_F(CountingTest, ALevelLeftMidPlayBreaksTheRowsAtTheNextHomeVisit) {
    StartApp(DailyEvents()).DisplayLocalEvents();
    StartLevel();
    WinLevel(3);
    StartLevel();
    WinLevel(3);
    StartLevel();  // ... and the app is closed mid-level
    const auto queue = StartApp(DailyEvents()).DisplayLocalEvents();
    ExpectProgress({{T::VictoryInARow, 0}, {T::FinishXLevels, 2}});
    // The completed row keeps its win (and waits for its claim).
    EXPECT_EQ(SavedProgress(T::ThreeStarsInARow), 2);
    ASSERT_FALSE(queue.empty());
    EXPECT_EQ(queue[0].localEvent.type, T::ThreeStarsInARow);
    EXPECT_FALSE(Saved().leftDuringLastLevel);
}

TEST_F(CountingTest, ProgressIsKeptForTheWholePeriodAndOverNewYear) {
    // A Monday week begun on 29 December 2025.
    const std::vector<LocalEvent> events = {Event(T::FinishXLevels, 10, 1, 7)};
    clock.SetUtc(static_cast<double>(At(2025, 12, 29)));
    StartApp(events).DisplayLocalEvents();
    StartLevel();
    WinLevel(1);
    EXPECT_EQ(Saved().leDates, std::vector<int32_t>{363});

    clock.SetUtc(static_cast<double>(At(2026, 1, 1)));
    StartApp(events).DisplayLocalEvents();
    EXPECT_EQ(Progress(T::FinishXLevels), 1);
    StartLevel();
    WinLevel(1);
    EXPECT_EQ(SavedProgress(T::FinishXLevels), 2);
    EXPECT_EQ(manager->CurrentEvents().at(T::FinishXLevels).endTimestamp, At(2026, 1, 5, 0));

    // The next Monday starts a new period.
    clock.SetUtc(static_cast<double>(At(2026, 1, 5)));
    StartApp(events).DisplayLocalEvents();
    EXPECT_EQ(Progress(T::FinishXLevels), 0);
    EXPECT_EQ(Saved().leDates, std::vector<int32_t>{5});
}

TEST_F(CountingTest, HomeVisitsQueueTheNewTheOngoingAndTheWonEvent) {
    using Kind = LocalLiveOpsManager::QueuedPopup::Kind;
    auto kinds = [](const std::vector<LocalLiveOpsManager::QueuedPopup>& q) {
        std::vector<std::pair<Kind, T>> out;
        for (const auto& p : q)
            out.emplace_back(p.kind, p.localEvent.type);
        return out;
    };
    // 14 January 2026 is a Wednesday: a Wednesday-Friday event and a one-day event.
    const std::vector<LocalEvent> events = {Event(T::Bomb, 3, 3, 3), Event(T::FirstTry, 2)};
    auto& m = StartApp(events);
    // New: a several-day event is announced; a one-day event has its widget only.
    EXPECT_EQ(kinds(m.DisplayLocalEvents()),
              (std::vector<std::pair<Kind, T>>{{Kind::OngoingLocalEvent, T::Bomb}}));
    ASSERT_EQ(m.Widgets().size(), 2u);
    EXPECT_EQ(m.Widgets()[0].secondsLeft, At(2026, 1, 17, 0) - At(2026, 1, 14));
    ASSERT_TRUE(m.ShowOngoingEvent(events[0], "2:12:00:00"));
    m.ShowOngoingEvent(events[0]);
    EXPECT_EQ(designEvents, std::vector<std::string>{"challenge_start:ev_Bomb"});
    EXPECT_TRUE(Saved().leShown[0]);

    GameData data;
    data.bombTriggered = 1;
    StartLevel();
    WinLevel(3, data);
    // The Bomb event was shown; the one-day event is shown once it has progress.
    EXPECT_EQ(kinds(m.DisplayLocalEvents()),
              (std::vector<std::pair<Kind, T>>{{Kind::OngoingLocalEvent, T::FirstTry}}));
    data.bombTriggered = 2;
    StartLevel();
    WinLevel(3, data);
    EXPECT_EQ(kinds(m.DisplayLocalEvents()),
              (std::vector<std::pair<Kind, T>>{{Kind::WonLocalEvent, T::Bomb},
                                               {Kind::WonLocalEvent, T::FirstTry}}));
    EXPECT_TRUE(m.Widgets().empty());  // won events have no countdown
    EXPECT_TRUE(m.IsEventRunning("Bomb"));
    EXPECT_FALSE(m.IsEventRunning("Freeze"));
    EXPECT_FALSE(m.IsEventRunning("NotAType"));
}
