/*
 * Turns an event's content from the manager into a popup and drives it until it has closed. Both
 * ways of opening fetch the content and meet in Show, which replaces the popup already up, builds
 * the parts, and starts the count-up when a running event has new progress. The time left comes
 * from an event widget through SetTimer, or from the popup's own tick when no widget has fed it.
 * In the won state Claim asks the manager to pay and keeps the result, which Close passes to the
 * opener's callback. The static `instance` is how widgets find the popup, so it is cleared as soon
 * as closing begins.
 */
#include "liveops/ui/LocalEventPopup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "liveops/ui/EventArt.h"
#include "liveops/ui/LocalEventWidgetView.h"
#include "settings/AudioManager.h"
#include "ui/Popup.h"
#include "ui/RewardCard.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::Color;
using engine::Vector2;

namespace {
// Layout, canvas units of the 1000-unit-high canvas. The panel fits the narrowest phones
// (a 9:20 screen is 450 units wide).
constexpr float kPanelWidth = 430, kPanelHeight = 680;
// Positions are offsets from the panel's centre, so with a height of 680 the panel runs from 340
// down to -340.
constexpr float kTitleY = 268, kTitleSize = 46, kTitleWidth = 290;
constexpr float kIconY = 160, kIconSize = 124;
constexpr float kDescY = 64, kDescSize = 28, kDescHeight = 72;
constexpr float kBarY = 4, kBarWidth = 340, kBarHeight = 46, kBarInset = 6, kCountSize = 28;
constexpr float kTimerY = -44, kTimerSize = 26;
constexpr float kCaptionY = -84, kCaptionSize = 26;
constexpr float kCardsY = -164;
constexpr Vector2 kCardSize{104, 124};
constexpr float kCardGap = 14;
constexpr float kButtonY = -266, kButtonWidth = 230, kButtonHeight = 84, kButtonText = 38;
constexpr float kCloseX = 200, kCloseY = 320, kCloseSize = 66;
constexpr float kOpenSeconds = 1.0f / 3.0f;
// CountUp divides the frame time by this: a frame of 0.1 s moves the count by 0.2 item, and 4 new
// items take 2 s.
constexpr float kSecondsPerItem = 0.5f;

void Play(AudioManager::Sounds sound, float volume) {
    if (AudioManager::instance != nullptr) AudioManager::instance->PlaySound(sound, volume);
}

// Answers null without a manager or when no event of `type` is running. The pointer leads into the
// manager's container, so read what is needed at once instead of storing it.
const LocalLiveOpsManager::CurrentEvent* Running(LocalEventType type) {
    if (LocalLiveOpsManager::instance == nullptr) return nullptr;
    const auto& events = LocalLiveOpsManager::instance->CurrentEvents();
    auto it = events.find(type);
    return it == events.end() ? nullptr : &it->second;
}

// Taken in UTC seconds because it is subtracted from endTimestamp_; both must stay in the same
// unit.
int64_t Now() {
    return engine::Clock::Current().UtcNowSeconds();
}
}  // namespace

LocalEventPopup* LocalEventPopup::Open(const LocalLiveOpsManager::QueuedPopup& entry,
                                       OnClosed onClosed) {
    LocalLiveOpsManager* m = LocalLiveOpsManager::instance;
    if (m == nullptr) return nullptr;
    // Won content goes straight to Show, while the content of an ongoing event can be missing and
    // is tested first.
    if (entry.kind == LocalLiveOpsManager::QueuedPopup::Kind::WonLocalEvent)
        return Show(m->ShowWonEvent(entry.localEvent, entry.startDayOfYear), std::move(onClosed));
    auto content = m->ShowOngoingEvent(entry.localEvent,
                                       LocalEventWidgetView::TimerTextOf(entry.localEvent.type));
    // Leaving before Show matters: Show closes the current popup, so a failed open leaves that one
    // on screen.
    if (!content) return nullptr;
    return Show(*content, std::move(onClosed));
}

LocalEventPopup* LocalEventPopup::Open(LocalEventType type, Mode mode, OnClosed onClosed,
                                       const std::string& timerText) {
    LocalLiveOpsManager* m = LocalLiveOpsManager::instance;
    if (m == nullptr) return nullptr;
    const LocalEvent* event = m->liveOpsSettings.Find(type);
    if (event == nullptr) return nullptr;
    // No queue entry exists on this path, so 0 stands in for the start day.
    if (mode == Mode::Won) return Show(m->ShowWonEvent(*event, 0), std::move(onClosed));
    // The caller's countdown wins; without one the text of a live widget of this type is used,
    // which may itself be empty.
    auto content = m->ShowOngoingEvent(
        *event, timerText.empty() ? LocalEventWidgetView::TimerTextOf(type) : timerText);
    if (!content) return nullptr;
    return Show(*content, std::move(onClosed));
}

LocalEventPopup* LocalEventPopup::Show(const LocalLiveOpsManager::PopupContent& content,
                                       OnClosed onClosed) {
    // One at a time: a second open (a widget tapped while the queue shows one) replaces it.
    if (instance != nullptr) instance->Close();
    // The close button sticks out of the panel, and `reach` says how far: 200 + 33 - 215 = 18
    // units sideways and 320 + 33 - 340 = 13 upwards.
    ui::Popup p = ui::MakePopup({.name = "LocalEventPopup",
                                 .size = {kPanelWidth, kPanelHeight},
                                 .reach = {kCloseX + kCloseSize / 2 - kPanelWidth / 2,
                                           kCloseY + kCloseSize / 2 - kPanelHeight / 2}});
    auto* popup = p.root->AddComponent<LocalEventPopup>();
    // Content and animator have to be in place before Build, which reads both: the panel is
    // reached through the animator and the state through content.finished.
    popup->content = content;
    popup->onClosed_ = std::move(onClosed);
    popup->animator = p.animator;
    instance = popup;
    popup->Build();
    Play(AudioManager::Sounds::UI_Popup, 0.1f);
    p.animator->Open(kOpenSeconds);
    // A won popup hides its bar, so there is nothing to count there. Without new items Build has
    // already shown the final count.
    if (!content.finished && content.justCollectedItems > 0) popup->StartRoutine(popup->CountUp());
    return popup;
}

// The check protects a successor: a replaced popup is still popping out when the next one has
// taken `instance`, and its late destruction must not clear that.
LocalEventPopup::~LocalEventPopup() {
    if (instance == this) instance = nullptr;
}

// Creates the parts of both states and switches off those the current state doesn't use, so the
// part pointers are set either way. The order counts: the bar, its label and the rewards row must
// exist before ShowCount and ShowRewards fill them.
void LocalEventPopup::Build() {
    engine::RectTransform* panel =
        animator->panel->gameObject()->GetComponent<engine::RectTransform>();
    const LocalEvent& e = content.localEvent;
    const bool won = content.finished;

    engine::ShadowText* title =
        ui::MakeLabel("Title", panel, kTitleSize, {0, kTitleY}, {kTitleWidth, 64});
    title->SetGradient(ui::TitleTop(), ui::TitleBottom());
    SetFittedText(title, "<b>" + ui::Loc(e.titleLoc) + "</b>", kTitleSize, kTitleWidth, 26);

    engine::Image* icon =
        ui::MakeIcon("EventIcon", panel, e.eventIcon.c_str(), {0, kIconY}, {kIconSize, kIconSize});
    icon->preserveAspect = true;
    icon->raycastTarget = false;

    description = ui::MakeLabel("Description", panel, kDescSize, {0, kDescY},
                                {kPanelWidth - 60, kDescHeight}, ui::Ink());
    description->shadow->color = Color(1, 1, 1, 0.6f);
    SetWrappedFittedText(description, won ? ui::Loc("youMadeIt") : ui::Loc(e.descriptionLoc),
                         kDescSize, 18);

    // The bar: the frame, and the fill growing from its left inside the groove.
    engine::Image* frame =
        engine::CreateImage("ProgressBar", panel, ui::Sprite("Events/ProgressFrame"), {0, kBarY},
                            {kBarWidth, kBarHeight});
    // Slicing needs a border in the sprite; without one the image keeps its default type and
    // simply stretches.
    if (frame->sprite && frame->sprite->border.any()) frame->type = engine::Image::Type::Sliced;
    frame->raycastTarget = false;
    // The full width of the groove, 340 - 2 * 6 = 328 units, which ShowCount scales by the
    // progress.
    barWidth_ = kBarWidth - 2 * kBarInset;
    barFill = engine::CreateImage("Fill", frame->transform(), ui::Sprite("Events/ProgressFill"),
                                  {kBarInset, 0}, {barWidth_, kBarHeight - 2 * kBarInset});
    // Anchored and pivoted at the left middle, so a change of width moves the right end alone.
    barFill->rectTransform()->anchorMin = barFill->rectTransform()->anchorMax = {0, 0.5f};
    barFill->rectTransform()->pivot = {0, 0.5f};
    if (barFill->sprite && barFill->sprite->border.any())
        barFill->type = engine::Image::Type::Sliced;
    barFill->raycastTarget = false;
    countText = ui::MakeLabel("Count", frame->transform(), kCountSize, {0, 1},
                              {kBarWidth - 20, kBarHeight});
    frame->gameObject()->SetActive(!won);

    timerLabel =
        ui::MakeLabel("Timer", panel, kTimerSize, {0, kTimerY}, {kPanelWidth - 60, 36}, ui::Ink());
    timerLabel->shadow->color = Color(1, 1, 1, 0.6f);
    timerLabel->transform()->parent()->gameObject()->SetActive(!won);
    // Stays 0 when the manager has no running event of this type, and Update then leaves the timer
    // alone. Set before SetTimer, which falls back on it when the text is empty.
    if (const auto* running = Running(e.type)) endTimestamp_ = running->endTimestamp;
    if (!won) SetTimer(content.timerText);

    rewardsCaption = ui::MakeLabel("RewardsCaption", panel, kCaptionSize, {0, kCaptionY},
                                   {kPanelWidth - 60, 36}, ui::Ink());
    rewardsCaption->shadow->color = Color(1, 1, 1, 0.6f);
    rewardsCaption->SetText(ui::Loc("rewards"));
    rewards = engine::CreateRect("Rewards", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, kCardsY},
                                 {kPanelWidth - 40, kCardSize.y});
    // These are the rewards the event promises; after a successful claim ShowRewards runs again
    // with what was really paid.
    GrantedRewards slots;
    for (const auto& s : LocalLiveOpsManager::RewardSlots(e))
        slots.push_back({s.kind, s.amount});
    ShowRewards(slots);

    claimButton = ui::MakeButton("Claim", panel, "Buttons/Green", "<b>" + ui::Loc("claim") + "</b>",
                                 {0, kButtonY}, {kButtonWidth, kButtonHeight}, kButtonText);
    claimButton->onClick = [this] { Claim(); };
    claimButton->gameObject()->SetActive(won);

    okButton = ui::MakeButton("Ok", panel, "Buttons/Green", "<b>" + ui::Loc("ok") + "</b>",
                              {0, kButtonY}, {kButtonWidth, kButtonHeight}, kButtonText);
    okButton->onClick = [this] {
        Play(AudioManager::Sounds::UI_TapBtn, 0.5f);
        Close();
    };
    // Shares its place with the claim button, so one of the two at most may be active; Claim swaps
    // them.
    okButton->gameObject()->SetActive(false);

    closeButton = ui::MakeButton("Close", panel, "Buttons/Red", "<b>X</b>", {kCloseX, kCloseY},
                                 {kCloseSize, kCloseSize}, 34);
    closeButton->onClick = [this] {
        Play(AudioManager::Sounds::UI_TapBtn, 0.5f);
        Close();
    };
    closeButton->gameObject()->SetActive(!won);

    // Starts at the count before the new items: 12 collected with 5 of them new shows 7, and
    // CountUp goes on from there to 12. The max keeps a negative number of new items from raising
    // the count.
    ShowCount(static_cast<float>(content.collected -
                                 (won ? 0 : std::max(content.justCollectedItems, 0))));
}

// Replaces the whole row of cards, so it serves both the first filling and the change after a
// claim.
void LocalEventPopup::ShowRewards(const GrantedRewards& items) {
    // Loops over a copy of the child list, since destroying a child at once changes the list
    // itself.
    for (engine::Transform* child : std::vector<engine::Transform*>(rewards->children()))
        engine::DestroyImmediate(child->gameObject());
    const auto at = ui::RewardCardPositions(static_cast<int>(items.size()), kCardSize, kCardGap, 3);
    for (size_t i = 0; i < items.size(); ++i) {
        ui::RewardCard card = ui::MakeRewardCard("RewardCard", rewards, RewardIcon(items[i].kind),
                                                 "", at[i], kCardSize);
        // The card is 104 wide, which leaves 88 units for the amount; the font may go down to 14
        // to fit.
        SetFittedText(card.amount, RewardAmountText(items[i].kind, items[i].amount),
                      card.amount->main->fontSize, kCardSize.x - 16, 14);
    }
}

// Takes a fraction so that the bar glides while the number steps: 12.5 of 50 gives a fill of 328 *
// 0.25 = 82 units and the text "12/50".
void LocalEventPopup::ShowCount(float items) {
    // At least 1, so a target of 0 can't divide by zero. The label still prints the target as
    // configured.
    const int32_t target = std::max(content.localEvent.targetAmount, 1);
    const float share = std::clamp(items / static_cast<float>(target), 0.0f, 1.0f);
    // The fill's rounded ends need their width: below it the bar shows empty.
    const float width = barWidth_ * share;
    // The limit is 34 units, the fill's height. With a target of 50, 5 items give 32.8 and the
    // fill stays hidden, while 6 give 39.4 and it appears.
    barFill->gameObject()->SetActive(width >= kBarHeight - 2 * kBarInset);
    barFill->rectTransform()->sizeDelta = {width, kBarHeight - 2 * kBarInset};
    shownCount = static_cast<int32_t>(std::floor(items));
    countText->SetText("<b>" + std::to_string(shownCount) + "/" +
                       std::to_string(content.localEvent.targetAmount) + "</b>");
}

engine::Routine LocalEventPopup::CountUp() {
    // Waits for the pop-in, then one item per half second, the count stepping with the bar.
    co_await engine::WaitSeconds(kOpenSeconds);
    const float from = static_cast<float>(content.collected - content.justCollectedItems);
    const float to = static_cast<float>(content.collected);
    for (float at = from; at < to;) {
        // Capped at `to`, so a long frame can't overshoot and the last ShowCount gets the exact
        // final count.
        at = std::min(to, at + engine::Time::deltaTime() / kSecondsPerItem);
        ShowCount(at);
        co_await engine::NextFrame();
    }
    // Reached once the whole count has been shown; only then is the manager told that this
    // progress has been seen.
    content.justCollectedItems = 0;
    if (LocalLiveOpsManager::instance != nullptr)
        LocalLiveOpsManager::instance->ProgressShown(content.localEvent.type);
}

void LocalEventPopup::SetTimer(const std::string& timerText) {
    if (timerLabel == nullptr) return;
    // A widget's countdown, once given, leads; without one the popup counts from the end time.
    if (!timerText.empty()) fedByWidget_ = true;
    std::string text = timerText;
    // An empty text asks the popup to work out the time itself. A moment already past gives
    // "00:00", as TimerText raises negative seconds to 0.
    if (text.empty() && endTimestamp_ > 0)
        text = LocalEventWidgetView::TimerText(endTimestamp_ - Now());
    timerLabel->SetText(text.empty() ? "" : ui::Loc("endsIn") + " " + text);
}

void LocalEventPopup::Update() {
    if (content.finished || endTimestamp_ <= 0 || fedByWidget_) return;
    tick_ += engine::Time::deltaTime();
    if (tick_ < 1.0f) return;
    // Keeps the fraction and drops whole seconds: after a stall of 2.3 s there is one refresh and
    // 0.3 remains. No time is lost, because the text is computed from the clock and not counted
    // down.
    tick_ -= std::floor(tick_);
    SetTimer({});
}

void LocalEventPopup::Claim() {
    if (claimed || !content.finished) return;
    // Set before the manager is called, so a second tap or a nested call can't ask for payment
    // twice.
    claimed = true;
    if (LocalLiveOpsManager::instance != nullptr)
        granted = LocalLiveOpsManager::instance->ClaimEvent(content.localEvent.type);
    // The buttons swap even when nothing was paid; the won state has no close button, so OK has to
    // be there as the way out.
    claimButton->gameObject()->SetActive(false);
    okButton->gameObject()->SetActive(true);
    if (granted.empty()) return;  // claimed before, or nothing to pay: OK just closes
    Play(AudioManager::Sounds::UI_Purchase, 0.6f);
    // Must come before the sparks, since it destroys the old cards and the sparks belong on the
    // new ones.
    ShowRewards(granted);
    for (engine::Transform* card : rewards->children())
        ui::Spark(card, kCardSize.x);
}

void LocalEventPopup::Close() {
    if (closing_) return;
    // Guards against a second tap during the closing animation, which would otherwise start
    // another removal.
    closing_ = true;
    // Released now and not in the destructor, so widgets stop feeding a popup on its way out and a
    // new one can take the place.
    if (instance == this) instance = nullptr;
    // The callback and the paid items are taken out of the popup and held by the lambda, because
    // the popup no longer exists when it runs.
    auto done = std::move(onClosed_);
    GrantedRewards paid = granted;
    ui::CloseAndDestroy(animator, gameObject(), kOpenSeconds, [done, paid] {
        if (done) done(paid);
    });
}

}  // namespace pellix
