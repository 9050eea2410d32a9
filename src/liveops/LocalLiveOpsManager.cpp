#include "liveops/LocalLiveOpsManager.h"

#include <algorithm>
#include <iostream>

#include "data/SaveManager.h"
#include "services/NimbrelManager.h"
#include "settings/DesignerData.h"

namespace pellix {
namespace {

PlayerData* Player() {
    return SaveManager::playerData ? &*SaveManager::playerData : nullptr;
}

void RemoveEntry(PlayerData& p, size_t i) {
    p.leTypes.erase(p.leTypes.begin() + static_cast<std::ptrdiff_t>(i));
    p.leDates.erase(p.leDates.begin() + static_cast<std::ptrdiff_t>(i));
    p.leCollected.erase(p.leCollected.begin() + static_cast<std::ptrdiff_t>(i));
    p.leClaimed.erase(p.leClaimed.begin() + static_cast<std::ptrdiff_t>(i));
    p.leShown.erase(p.leShown.begin() + static_cast<std::ptrdiff_t>(i));
}

// The lists are repaired to one length when the record is loaded; a record changed since
// (by a test, a tool) must still never be indexed out of step.
bool ListsInStep(const PlayerData& p) {
    const size_t n = p.leTypes.size();
    return p.leDates.size() == n && p.leCollected.size() == n && p.leClaimed.size() == n &&
           p.leShown.size() == n;
}

int32_t SaturatingAdd(int32_t a, int32_t b) {
    int32_t out = a;
    AddItems(out, b);
    return out;
}

}  // namespace

void LocalLiveOpsManager::Awake() {
    std::vector<std::string> problems;
    liveOpsSettings =
        LiveOpsSettings::Load(DesignerData::DataDir() / LiveOpsSettings::kFileName, &problems);
    for (const auto& p : problems)
        std::cerr << "pellix: " << p << "\n";
}

std::optional<size_t> LocalLiveOpsManager::IndexOf(LocalEventType type) const {
    const PlayerData* p = Player();
    if (p == nullptr || !ListsInStep(*p)) return std::nullopt;
    const std::string_view name = LocalEventTypeName(type);
    auto it = std::find(p->leTypes.begin(), p->leTypes.end(), name);
    if (it == p->leTypes.end()) return std::nullopt;
    return static_cast<size_t>(it - p->leTypes.begin());
}

void LocalLiveOpsManager::Design(const std::string& name) {
    if (designEvent)
        designEvent(name, 1.0f);
    else
        Nimbrel::NimbrelManager::GameAnalyticsDesign(name, 1.0f);
}

std::vector<LocalLiveOpsManager::QueuedPopup> LocalLiveOpsManager::DisplayLocalEvents() {
    std::vector<QueuedPopup> queue;
    PlayerData* p = Player();
    if (p == nullptr) return queue;
    if (!ListsInStep(*p)) {
        p->leTypes.clear();
        p->leDates.clear();
        p->leCollected.clear();
        p->leClaimed.clear();
        p->leShown.clear();
    }
    shouldSave = false;
    const engine::Clock& clock = engine::Clock::Current();
    const EventCalendar calendar = EventCalendar::From(clock);

    for (const LocalEvent& event : liveOpsSettings.localEvents) {
        if (event.eventLengthInDays == 0 || p->level < event.unlocksAtLevel) continue;
        if (auto known = _CurrentEvents.find(event.type); known != _CurrentEvents.end()) {
            const CurrentEvent& c = known->second;
            if (c.collected >= event.targetAmount)
                queue.push_back({QueuedPopup::Kind::WonLocalEvent, event, c.startDayOfYear});
            else if (!c.shown && c.collected >= 1)
                queue.push_back({QueuedPopup::Kind::OngoingLocalEvent, event, 0});
            continue;
        }
        const EventPeriod period = EventPeriod::Of(event, calendar, clock);
        const int32_t start = period.startDayOfYear;
        // (A plain index and flag: the optional confuses the compiler's uninitialised check.)
        const std::optional<size_t> found = IndexOf(event.type);
        bool tracked = found.has_value();
        const size_t i = found.value_or(0);
        if (tracked && p->leCollected[i] >= event.targetAmount) {
            // A won period waits for its claim, also into the next period.
            if (!p->leClaimed[i]) {
                queue.push_back({QueuedPopup::Kind::WonLocalEvent, event, start});
                continue;
            }
            if (EventPeriod::SamePeriod(p->leDates[i], start, calendar.local.year)) continue;
        }
        if (tracked && !EventPeriod::SamePeriod(p->leDates[i], start, calendar.local.year)) {
            RemoveEntry(*p, i);
            tracked = false;
            shouldSave = true;
        }
        if (!period.running) continue;

        CurrentEvent current;
        current.localEvent = event;
        current.startDayOfYear = start;
        if (!tracked) {
            p->leTypes.emplace_back(LocalEventTypeName(event.type));
            p->leDates.push_back(start);
            p->leCollected.push_back(0);
            p->leClaimed.push_back(false);
            p->leShown.push_back(false);
            // A one-day event is announced by its widget only.
            if (event.eventLengthInDays > 1)
                queue.push_back({QueuedPopup::Kind::OngoingLocalEvent, event, 0});
            shouldSave = true;
        } else {
            current.collected = p->leCollected[i];
            current.shown = p->leShown[i];
        }
        current.endTimestamp = period.endTimestamp;
        _CurrentEvents[event.type] = current;
    }

    HasUnfinishedLastSession();
    _Widgets = DisplayWidgets(calendar.now);
    return queue;
}

void LocalLiveOpsManager::HasUnfinishedLastSession() {
    PlayerData* p = Player();
    if (p == nullptr) return;
    if (p->leftDuringLastLevel) {
        p->leftDuringLastLevel = false;
        UpdateEventsLeftLevel();
        SaveManager::SavePlayerData();
    } else if (shouldSave) {
        SaveManager::SavePlayerData();
    }
}

std::vector<LocalLiveOpsManager::Widget> LocalLiveOpsManager::DisplayWidgets(int64_t now) const {
    std::vector<Widget> widgets;
    float delay = 0.0f;
    for (const auto& [type, c] : _CurrentEvents) {
        if (c.collected >= c.localEvent.targetAmount || c.endTimestamp - now < 0) continue;
        Widget w;
        w.type = type;
        w.secondsLeft = c.endTimestamp - now;
        if (c.justCollectedItems > 0) {
            delay += 0.3f;
            w.wonItemsDelay = delay;
        }
        widgets.push_back(w);
    }
    return widgets;
}

void LocalLiveOpsManager::UpdateEventsWin(const GameData& g, int stars, bool firstTry) {
    using T = LocalEventType;
    CheckEvent(T::Arrow, g.arrowTriggered);
    CheckEvent(T::Bomb, g.bombTriggered);
    CheckEvent(T::Chains, g.chainedBroken);
    CheckEvent(T::ChainX8, g.chainX8);
    CheckEvent(T::ComboX5, g.comboX5);
    CheckEvent(T::Fireball, g.fireballTriggered);
    CheckEvent(T::Freeze, g.freezeTriggered);
    CheckEvent(T::Questions, g.questionRevealed);
    CheckEvent(T::Rainbow, g.rainbowTriggered);
    CheckEvent(T::Slow, g.slowTriggered);
    CheckEvent(T::Reverse, g.reverseTriggered);
    CheckEvent(T::Blue, g.colorDestroyed[0]);
    CheckEvent(T::Red, g.colorDestroyed[1]);
    CheckEvent(T::Purple, g.colorDestroyed[2]);
    CheckEvent(T::Orange, g.colorDestroyed[3]);
    CheckEvent(T::Green, g.colorDestroyed[4]);
    CheckEvent(T::Yellow, g.colorDestroyed[5]);
    CheckEvent(T::FinishXLevels, 1);
    CheckEvent(T::VictoryInARow, 1);
    if (stars == 3) {
        CheckEvent(T::ThreeStarsInARow, 1);
        CheckEvent(T::ThreeStars, 1);
    } else {
        ResetEvent(T::ThreeStarsInARow);
    }
    if (firstTry) CheckEvent(T::FirstTry, 1);
}

void LocalLiveOpsManager::UpdateEventsLose() {
    ResetEvent(LocalEventType::VictoryInARow);
    ResetEvent(LocalEventType::ThreeStarsInARow);
}

void LocalLiveOpsManager::UpdateEventsLeftLevel() {
    UpdateEventsLose();
}

void LocalLiveOpsManager::CheckEvent(LocalEventType type, int32_t amount) {
    auto it = _CurrentEvents.find(type);
    if (it == _CurrentEvents.end()) return;
    CurrentEvent& c = it->second;
    if (amount == 0) {
        c.justCollectedItems = 0;
        return;
    }
    // Board counters never go below 0; a negative count would take progress away.
    if (amount < 0) return;
    if (auto i = IndexOf(type)) {
        c.justCollectedItems = amount;
        c.collected = SaturatingAdd(c.collected, amount);
        PlayerData& p = *Player();
        p.leCollected[*i] = SaturatingAdd(p.leCollected[*i], amount);
    }
}

void LocalLiveOpsManager::ResetEvent(LocalEventType type) {
    auto it = _CurrentEvents.find(type);
    if (it == _CurrentEvents.end()) return;
    CurrentEvent& c = it->second;
    // A completed in-a-row event keeps its win.
    if (c.collected >= c.localEvent.targetAmount) return;
    c.justCollectedItems = 0;
    if (auto i = IndexOf(type)) {
        c.collected = 0;
        Player()->leCollected[*i] = 0;
    }
}

bool LocalLiveOpsManager::IsEventRunning(std::string_view typeName) const {
    auto type = ParseLocalEventType(typeName);
    return type && _CurrentEvents.count(*type) > 0;
}

std::optional<LocalLiveOpsManager::PopupContent> LocalLiveOpsManager::ShowOngoingEvent(
    const LocalEvent& localEvent, const std::string& widgetTimerText) {
    auto i = IndexOf(localEvent.type);
    auto it = _CurrentEvents.find(localEvent.type);
    if (!i || it == _CurrentEvents.end()) return std::nullopt;
    CurrentEvent& c = it->second;
    if (!c.shown) Design("challenge_start:" + localEvent.name);
    c.shown = true;
    Player()->leShown[*i] = true;
    SaveManager::SavePlayerData();
    PopupContent content;
    content.localEvent = localEvent;
    content.finished = false;
    content.collected = c.collected;
    content.justCollectedItems = c.justCollectedItems;
    content.timerText = widgetTimerText;
    return content;
}

LocalLiveOpsManager::PopupContent LocalLiveOpsManager::ShowWonEvent(const LocalEvent& localEvent,
                                                                    int32_t /*startDayOfYear*/) {
    Design("challenge_complete:" + localEvent.name);
    PopupContent content;
    content.localEvent = localEvent;
    content.finished = true;
    if (auto i = IndexOf(localEvent.type)) content.collected = Player()->leCollected[*i];
    return content;
}

std::vector<LocalLiveOpsManager::RewardSlot> LocalLiveOpsManager::RewardSlots(const LocalEvent& e) {
    const std::pair<const char*, int32_t> order[] = {
        {"coins", e.coins},
        {"bonus1", e.bonus1},
        {"bonus2", e.bonus2},
        {"bonus3", e.bonus3},
        {"booster1", e.booster1},
        {"booster2", e.booster2},
        {"unlimitedLives", e.minutesUnlimitedLives},
    };
    std::vector<RewardSlot> slots;
    for (const auto& [kind, amount] : order) {
        if (amount <= 0) continue;
        slots.push_back({kind, amount});
        if (slots.size() == 3) break;
    }
    return slots;
}

std::string LocalLiveOpsManager::LivesText(int32_t minutes, const std::string& hoursTerm,
                                           const std::string& minutesTerm) {
    if (minutes >= 60) return std::to_string(minutes / 60) + hoursTerm;
    return std::to_string(minutes) + minutesTerm;
}

void LocalLiveOpsManager::ProgressShown(LocalEventType type) {
    auto it = _CurrentEvents.find(type);
    if (it != _CurrentEvents.end()) it->second.justCollectedItems = 0;
}

GrantedRewards LocalLiveOpsManager::ClaimEvent(LocalEventType type) {
    GrantedRewards granted;
    PlayerData* p = Player();
    const LocalEvent* event = liveOpsSettings.Find(type);
    auto i = IndexOf(type);
    if (p == nullptr || event == nullptr || !i) return granted;
    if (p->leClaimed[*i] || p->leCollected[*i] < event->targetAmount) return granted;

    // EventClaimed: the period is done.
    _CurrentEvents.erase(type);
    p->leClaimed[*i] = true;

    int32_t lifeMinutes = 0;
    for (const RewardSlot& slot : RewardSlots(*event)) {
        static const std::map<std::string, std::pair<int32_t PlayerData::*, const char*>> kItems = {
            {"bonus1", {&PlayerData::bonus1, "BonusA"}},
            {"bonus2", {&PlayerData::bonus2, "BonusB"}},
            {"bonus3", {&PlayerData::bonus3, "BonusC"}},
            {"booster1", {&PlayerData::booster1, "BoosterA"}},
            {"booster2", {&PlayerData::booster2, "BoosterB"}},
        };
        std::string currency;
        if (slot.kind == "coins") {
            SaveManager::AddCoins(slot.amount);
            currency = "Coin";
        } else if (slot.kind == "unlimitedLives") {
            lifeMinutes = slot.amount;
        } else {
            const auto& [field, name] = kItems.at(slot.kind);
            AddItems(p->*field, slot.amount);
            currency = name;
        }
        if (!currency.empty()) {
            if (reportCurrency)
                reportCurrency(currency, slot.amount, "LocalEvents", event->name);
            else
                Nimbrel::NimbrelManager::GameAnalyticsUpdateCurrency(currency, slot.amount,
                                                                     "LocalEvents", event->name);
        }
        granted.push_back({slot.kind, slot.amount});
    }
    // The claim mark and every kind paid reach the store in one write of the record: the lives
    // service saves the whole record, so it goes last; otherwise the record is saved here.
    if (lifeMinutes > 0)
        SaveManager::SetInfiniteLife(lifeMinutes);
    else
        SaveManager::SavePlayerData();
    return granted;
}

}  // namespace pellix
