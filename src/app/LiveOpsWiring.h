#pragma once
// The local events and the tournament plugged into the game. The board's outcome counts a won
// level into the running events and sends its stars to the tournament; the lose popups ask which
// events run and show their pictures; the home screen makes the two managers (once per process),
// queues the events' popups, shows their widgets and the tournament's icon, and flies a claim's
// rewards to its counters.
//
// The board side is a layer over whatever services object the app already has, so the parts
// adding their own answers to it keep theirs:
//
//   static WithLiveOps<BoardServices> boardServices;
#include <string>
#include <string_view>

#include "board/BoardServices.h"
#include "menu/MenuServices.h"

namespace pellix {
struct GameData;
}  // namespace pellix

namespace pellix::engine {
class GameObject;
}  // namespace pellix::engine

namespace pellix::app {

// What the board's services answer with the events in place; each does nothing while its
// manager does not exist (a board started without the home screen, a test).
void EventsWin(const GameData& gameData, int stars, bool firstTry);
void EventsLose();
bool EventRunning(std::string_view eventType);
std::string EventIcon(std::string_view eventType);
void TournamentStars(int stars);

template <class Base = BoardServices>
class WithLiveOps : public Base {
public:
    using Base::Base;

    void UpdateEventsWin(const GameData& gameData, int stars, bool firstTry) override {
        EventsWin(gameData, stars, firstTry);
    }
    void SendTournamentStars(int stars) override { TournamentStars(stars); }
    void UpdateEventsLose() override { EventsLose(); }
    bool IsEventRunning(std::string_view eventType) override { return EventRunning(eventType); }
    std::string EventIcon(std::string_view eventType) override { return app::EventIcon(eventType); }
};

// Puts the home screen's event entries in place (MenuManager::services) and the tournament's
// popup (TournamentManager::openTournamentPopup). Leaves the other entries alone.
void InstallLiveOpsHome();

// The home scene's start: makes the managers when missing, queues the events' popups in their
// order, adds the event widgets and the tournament icon.
void DisplayLocalEvents(MenuManager& menu);
// The queue's WonLocalEvent / OngoingLocalEvent entry: the event's popup, or null.
engine::GameObject* ShowLocalEvent(MenuManager& menu, const MenuPopup& popup);
// The tournament's ranked list over the home screen.
void OpenTournamentPopup();

}  // namespace pellix::app
