#include "app/LiveOpsWiring.h"

#include "board/GameData.h"
#include "engine/core/Clock.h"
#include "engine/core/Vector2.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "events/tournament/TournamentManager.h"
#include "events/tournament/ui/TournamentIcon.h"
#include "events/tournament/ui/TournamentPopup.h"
#include "liveops/LocalEventType.h"
#include "liveops/LocalLiveOpsManager.h"
#include "liveops/ui/LocalEventPopup.h"
#include "liveops/ui/LocalEventWidgetView.h"
#include "menu/MenuManager.h"
#include "menu/WidgetManager.h"

namespace pellix::app {

namespace {

// Where a drawn widget sits in its slot of the widget columns: the icon over its time plate,
// where the home screen's own widgets put theirs.
constexpr engine::Vector2 kInSlot{0, 20};
constexpr float kEventIconSize = 110;
constexpr float kTournamentIconSize = 120;

// The counters a claim's rewards fly to, one flag per granted kind.
void FlyToCounters(const GrantedRewards& granted) {
    if (granted.empty() || MenuManager::instance == nullptr) return;
    bool coins = false, life = false, b1 = false, b2 = false, b3 = false, bo1 = false, bo2 = false;
    for (const GrantedReward& g : granted) {
        if (g.amount <= 0) continue;
        if (g.kind == "coins") coins = true;
        if (g.kind == "unlimitedLives") life = true;
        if (g.kind == "bonus1") b1 = true;
        if (g.kind == "bonus2") b2 = true;
        if (g.kind == "bonus3") b3 = true;
        if (g.kind == "booster1") bo1 = true;
        if (g.kind == "booster2") bo2 = true;
    }
    MenuManager::instance->AnimateWonItems(coins, life, b1, b2, b3, bo1, bo2);
}

// A popup opened outside the queue: the queue waits for it when nothing else shows, otherwise
// it goes on top; the back key closes it either way.
void ShowOverHome(engine::GameObject* popup) {
    MenuManager* menu = MenuManager::instance;
    if (popup == nullptr || menu == nullptr) return;
    if (menu->CurrentPopupOpen()) {
        menu->PushPopup(popup);
    } else {
        menu->SetCurrentPopup(popup);
    }
}

void EnsureManagers() {
    if (LocalLiveOpsManager::instance == nullptr) {
        engine::GameObject::Create("LocalLiveOpsManager")->AddComponent<LocalLiveOpsManager>();
    }
    // Made at every home visit: a later one leaves at once, but first shows the live one's
    // finished tournament.
    engine::GameObject::Create("TournamentManager")->AddComponent<TournamentManager>();
}

void ShowEventWidgets(WidgetManager& widgets, const LocalLiveOpsManager& live, int64_t now) {
    for (const LocalLiveOpsManager::Widget& w : live.Widgets()) {
        engine::RectTransform* slot = widgets.AddSlot(
            Widget::Type::LocalEvent, std::string(LocalEventTypeName(w.type)), now + w.secondsLeft);
        LocalEventWidgetView* view = MakeLocalEventWidget(slot, w, kInSlot, kEventIconSize);
        if (w.wonItemsDelay >= 0) view->AnimateWonItems(w.wonItemsDelay);
    }
}

void ShowTournamentIcon(WidgetManager& widgets, int64_t now) {
    TournamentManager* t = TournamentManager::instance;
    // A finished tournament shows its list instead; none running shows nothing.
    if (t == nullptr || t->tournanentData.score == 0 || t->HasFinishedTournament()) return;
    engine::RectTransform* slot =
        widgets.AddSlot(Widget::Type::Tournament, "Tournament", now + t->SecondsLeft());
    MakeTournamentIcon(slot, kInSlot, kTournamentIconSize)->Initialize(true);
}

}  // namespace

void EventsWin(const GameData& gameData, int stars, bool firstTry) {
    if (LocalLiveOpsManager::instance != nullptr)
        LocalLiveOpsManager::instance->UpdateEventsWin(gameData, stars, firstTry);
}

void EventsLose() {
    if (LocalLiveOpsManager::instance != nullptr) LocalLiveOpsManager::instance->UpdateEventsLose();
}

bool EventRunning(std::string_view eventType) {
    return LocalLiveOpsManager::instance != nullptr &&
           LocalLiveOpsManager::instance->IsEventRunning(eventType);
}

std::string EventIcon(std::string_view eventType) {
    if (LocalLiveOpsManager::instance == nullptr) return std::string();
    const auto type = ParseLocalEventType(eventType);
    if (!type) return std::string();
    const auto& running = LocalLiveOpsManager::instance->CurrentEvents();
    auto it = running.find(*type);
    return it == running.end() ? std::string() : it->second.localEvent.eventIcon;
}

void TournamentStars(int stars) {
    // No stars, no entry: a score of 0 is the record's mark for "no tournament".
    if (stars > 0 && TournamentManager::instance != nullptr)
        TournamentManager::instance->SendStars(stars);
}

void InstallLiveOpsHome() {
    MenuManager::services.displayLocalEvents = DisplayLocalEvents;
    MenuManager::services.showLocalEvent = ShowLocalEvent;
    TournamentManager::openTournamentPopup = OpenTournamentPopup;
}

void DisplayLocalEvents(MenuManager& menu) {
    EnsureManagers();
    const int64_t now = engine::Clock::Current().UtcNowSeconds();
    if (LocalLiveOpsManager* live = LocalLiveOpsManager::instance) {
        using Kind = LocalLiveOpsManager::QueuedPopup::Kind;
        for (const auto& entry : live->DisplayLocalEvents()) {
            menu.AddPopupToQueue(entry.kind == Kind::WonLocalEvent
                                     ? MenuPopup(entry.localEvent, entry.startDayOfYear)
                                     : MenuPopup(entry.localEvent));
        }
        if (menu.widgetManager != nullptr) ShowEventWidgets(*menu.widgetManager, *live, now);
    }
    if (menu.widgetManager != nullptr) ShowTournamentIcon(*menu.widgetManager, now);
}

engine::GameObject* ShowLocalEvent(MenuManager& /*menu*/, const MenuPopup& popup) {
    LocalLiveOpsManager::QueuedPopup entry;
    entry.kind = popup.type == MenuPopupType::WonLocalEvent
                     ? LocalLiveOpsManager::QueuedPopup::Kind::WonLocalEvent
                     : LocalLiveOpsManager::QueuedPopup::Kind::OngoingLocalEvent;
    entry.localEvent = popup.localEvent;
    entry.startDayOfYear = popup.startDayOfYear;
    LocalEventPopup* shown = LocalEventPopup::Open(entry, FlyToCounters);
    return shown != nullptr ? shown->gameObject() : nullptr;
}

void OpenTournamentPopup() {
    TournamentPopup* popup = TournamentPopup::Open(FlyToCounters);
    if (popup != nullptr) ShowOverHome(popup->gameObject());
}

}  // namespace pellix::app
