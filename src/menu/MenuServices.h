#pragma once
// What the home screen hands over to the meta game around it (chests and rewards, the daily
// wheel, the pre-level popup, local events, the store) and to the platform (browser, quitting).
// Every entry may stay empty: the home screen then does the plain thing named at the entry, so
// the home scene runs complete on its own and each part plugs itself in when it lands.
//
//   MenuManager::services.openChest = [](MenuManager& m, bool star) { return OpenStarChest(m); };
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "liveops/LocalEvent.h"

namespace pellix::engine {
class GameObject;
class RectTransform;
}  // namespace pellix::engine

namespace pellix {

class MenuManager;

// What the home screen's popup queue shows (values fixed).
enum class MenuPopupType : int32_t {
    Rating = 0,
    ImpulsiveOffer = 1,
    WonLocalEvent = 2,
    OngoingLocalEvent = 3,
    DailySpin = 4,
};

// One queued popup request. A local event's entry carries the event's record (a copy: the queue
// keeps nothing pointing into the events' own lists) and, when won, the day its period started.
struct MenuPopup {
    MenuPopupType type = MenuPopupType::Rating;
    LocalEvent localEvent;       // WonLocalEvent, OngoingLocalEvent
    int32_t startDayOfYear = 0;  // WonLocalEvent

    MenuPopup() = default;
    explicit MenuPopup(MenuPopupType t) : type(t) {}
    // An ongoing event.
    explicit MenuPopup(LocalEvent event)
        : type(MenuPopupType::OngoingLocalEvent), localEvent(std::move(event)) {}
    // A won event and the day its period started.
    MenuPopup(LocalEvent event, int32_t startDay)
        : type(MenuPopupType::WonLocalEvent),
          localEvent(std::move(event)),
          startDayOfYear(startDay) {}
};

// The kinds a claimed reward can fly to the home screen.
enum class WonItemKind : int32_t { Coins, Life, Bonus1, Bonus2, Bonus3, Booster1, Booster2 };

// One thing to fly: its kind, how many were won, and where it starts, in canvas units from the
// home screen's centre (the card it was shown on in the reward popup).
struct WonItem {
    WonItemKind kind = WonItemKind::Coins;
    int32_t amount = 0;
    engine::Vector2 start{0, 0};
};

struct MenuServices {
    // A closed chest goes onto its slot (a won star chest, a waiting pet chest). Returns the
    // chest's object, made under `slot`; the home screen removes it when the chest is used up.
    // Empty: the home screen's own chest picture, whose tap calls MenuManager::OpenChest.
    std::function<engine::GameObject*(MenuManager&, bool isStarChest, engine::RectTransform* slot)>
        showOpenChest;
    // The player tapped a chest. Star chest: open its reward popup (which grants the contents and
    // spends the stars) and return it; it becomes the queue's current popup. Pet chest: the
    // download popup or the new-animal scene. Empty: nothing opens and the chest stays.
    std::function<engine::GameObject*(MenuManager&, bool isStarChest)> openChest;
    // The star animation after won levels: `count` stars fly in, counting up from `from`.
    // Empty: the home screen's own star flight.
    std::function<void(MenuManager&, int32_t count, int32_t from)> animateStars;
    // The queue's DailySpin entry: open the wheel and return it (it later hands the queue its
    // reward popup through MenuManager::SetCurrentPopup). Empty: nothing opens and the entry is
    // consumed in the same frame.
    std::function<engine::GameObject*(MenuManager&)> showDailySpin;
    // Start, before the day's popups: rewards granted but never shown (the app closed before
    // their popup's claim). Returns the popup or null; the queue waits until it is closed.
    std::function<engine::GameObject*(MenuManager&)> showPendingRewards;
    // The play button with lives left: open the pre-level popup and return it (the back key
    // closes it). Empty: the level starts at once.
    std::function<engine::GameObject*(MenuManager&)> showPreLevel;
    // Start: the local events enqueue their won and ongoing entries (and add their widgets).
    std::function<void(MenuManager&)> displayLocalEvents;
    // The queue's WonLocalEvent and OngoingLocalEvent entries; return the popup opened or null.
    std::function<engine::GameObject*(MenuManager&, const MenuPopup&)> showLocalEvent;
    // The store: whether it is initialising or initialised, its initialisation (whose end
    // enqueues ImpulsiveOffer), and the queue's ImpulsiveOffer entry (the popup, or null).
    std::function<bool()> storeStarted;
    std::function<void()> initializePurchasing;
    std::function<engine::GameObject*(MenuManager&)> showImpulsiveOffer;
    // The shop screen's contents, built under `screen` the first time the shop tab opens.
    // Empty: the offline message.
    std::function<void(MenuManager&, engine::RectTransform* screen)> buildShop;
    // The animal variant's home screen: makes the process's animal manager when none exists yet.
    // Empty: no manager (the home screen shows the animal's portrait, the picker "Coming soon!").
    std::function<void()> createAnimalManager;
    // Opens a web page (terms, privacy). Empty: the system browser.
    std::function<bool(const std::string& url)> openUrl;
    // Ends the application after the records are saved. Empty: the engine's quit request.
    std::function<void()> quitApplication;
};

}  // namespace pellix
