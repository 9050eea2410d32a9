/*
 * Builds the prize wheel popup and runs it from first spin to saved prize. Update steps the
 * WheelMotion each frame and copies its angle to the scene, while the Lamps and Stopping routines
 * only watch that motion for its stop. A tap on the button starts Stopping, which draws a segment,
 * tells the motion to end there, waits, and calls Grant. Grant saves prize and day in one commit,
 * passes the close callback on to the reward popup and destroys the wheel. The callback is handed
 * on exactly once on each of these ways out, since the home screen's queue waits for it.
 */
#include "dailygift/DailySpin.h"

#include <cmath>

#include "data/SaveManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "rewards/RewardGrant.h"
#include "rewards/UiSound.h"
#include "services/NimbrelManager.h"
#include "ui/Popup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using namespace engine;

namespace {
// Layout, canvas units of a 1000-unit-high canvas.
constexpr float kPanelWidth = 440, kPanelHeight = 700;
constexpr float kWheelSize = 370, kWheelY = 20;
constexpr float kPrizeRadius = 112, kPrizeSize = 64;
// The lamps sit between the face, whose radius is 165, and the rim's outer edge at 200: with a
// radius of 176 and size 24 they cover 164 to 188.
constexpr float kBulbRadius = 176, kBulbSize = 24;
constexpr int kBulbCount = 16;
// 20 + 185 - 20 = 185, so the pointer's position lies 20 units inside the wheel's top edge.
constexpr float kPointerY = kWheelY + kWheelSize / 2 - 20;
constexpr Vector2 kPointerSize{60, 76};
constexpr float kButtonY = -268;
constexpr Vector2 kButtonSize{280, 100};
constexpr float kPi = 3.14159265f;
const Color kLampOn{1.0f, 0.96f, 0.62f, 1};
const Color kLampOff{0.55f, 0.4f, 0.3f, 1};

const char* PrizeSprite(DailyGiftType type) {
    switch (type) {
        case DailyGiftType::SmallCoin:
            return "Icons/CoinsSmall";
        case DailyGiftType::MediumCoin:
            return "Icons/CoinsMedium";
        case DailyGiftType::BigCoin:
            return "Icons/CoinsBig";
        case DailyGiftType::InfLife:
            return "Icons/InfiniteHeart";
        case DailyGiftType::Bomb:
            return "Items/Bonus3";
        case DailyGiftType::Tnt:
            return "Boosters/Tnt";
        case DailyGiftType::Fireball:
            return "Items/Bonus1";
        case DailyGiftType::Paint:
            return "Boosters/Paint";
        case DailyGiftType::Multicolor:
            return "Items/Bonus2";
    }
    return "Icons/Coin";
}

// What the currency report says for a type: currency, where, how.
struct CurrencyNames {
    const char* currency;
    const char* where;
    const char* how;
};
// InfLife has no currency, and its null names make Grant skip the currency report. The Bonus and
// Booster numbers here must agree with those in PrizeSprite and RewardFor, or the report would
// name another item than the one paid.
CurrencyNames CurrencyFor(DailyGiftType type) {
    switch (type) {
        case DailyGiftType::SmallCoin:
            return {"Coin", "Daily", "SmallCoin"};
        case DailyGiftType::MediumCoin:
            return {"Coin", "Daily", "MediumCoin"};
        case DailyGiftType::BigCoin:
            return {"Coin", "Daily", "BigCoin"};
        case DailyGiftType::InfLife:
            return {nullptr, nullptr, nullptr};
        case DailyGiftType::Bomb:
            return {"BonusC", "Bonus", "Bonus3"};
        case DailyGiftType::Tnt:
            return {"BoosterA", "Booster", "Booster1"};
        case DailyGiftType::Fireball:
            return {"BonusA", "Bonus", "Bonus1"};
        case DailyGiftType::Paint:
            return {"BoosterB", "Booster", "Booster2"};
        case DailyGiftType::Multicolor:
            return {"BonusB", "Bonus", "Bonus2"};
    }
    return {nullptr, nullptr, nullptr};
}

// Wheel-local angle (degrees, counter-clockwise from +x) of segment i's centre: segment i is
// under the top pointer while the wheel's angle is in [45 i, 45 i + 45).
float SegmentCentreLocal(int i) {
    // Segment 0 gives 67.5, segment 1 gives 22.5, segment 2 gives -22.5. With the wheel turned to
    // 22.5, segment 0 stands at 67.5 + 22.5 = 90, straight up under the pointer.
    return 90.0f - (WheelMotion::kSegmentDegrees * static_cast<float>(i) +
                    WheelMotion::kSegmentDegrees / 2);
}

}  // namespace

RewardList DailySpin::RewardFor(const DailyGiftItems& item) {
    RewardList out;
    // Prizes that ReadJson has zeroed end here, so they grant nothing even if one is asked for.
    if (item.amount <= 0) return out;
    RewardItem r;
    r.amount = item.amount;
    // The three coin types pay the same kind and differ only in amount and sprite. The bonus
    // numbers do not follow the order of DailyGiftType: Bomb is Bonus3, Fireball is Bonus1 and
    // Multicolor is Bonus2.
    switch (item.type) {
        case DailyGiftType::SmallCoin:
        case DailyGiftType::MediumCoin:
        case DailyGiftType::BigCoin:
            r.kind = RewardKind::Coins;
            r.sprite = PrizeSprite(item.type);
            break;
        case DailyGiftType::InfLife:
            r.kind = RewardKind::InfiniteLife;
            break;
        case DailyGiftType::Bomb:
            r.kind = RewardKind::Bonus3;
            break;
        case DailyGiftType::Tnt:
            r.kind = RewardKind::Booster1;
            break;
        case DailyGiftType::Fireball:
            r.kind = RewardKind::Bonus1;
            break;
        case DailyGiftType::Paint:
            r.kind = RewardKind::Booster2;
            break;
        case DailyGiftType::Multicolor:
            r.kind = RewardKind::Bonus2;
            break;
    }
    out.push_back(r);
    return out;
}

DailySpin* DailySpin::Open(const DailyGiftSettings& settings, RewardCanvas::OnClosed onClosed) {
    // The weights stay zero unless there are exactly eight items, so the list is not indexed past
    // its end. A positive total is also what Stopping relies on: with a total of 0 no segment
    // could be drawn.
    std::array<int32_t, 8> weights{};
    if (settings.Usable())
        for (size_t i = 0; i < weights.size(); ++i)
            weights[i] = settings.items[i].proba;
    if (!settings.Usable() || WheelMotion::TotalWeight(weights) <= 0) {
        // Nothing shown, no day recorded: the queue moves on.
        if (onClosed) onClosed({}, {});
        return nullptr;
    }

    ui::Popup p = ui::MakePopup({.name = "DailySpin", .size = {kPanelWidth, kPanelHeight}});
    auto* spin = p.root->AddComponent<DailySpin>();
    instance = spin;
    // The wheel keeps its own copy, so the prize shown on a segment and the one paid by Grant come
    // from the same data even if the caller's settings change meanwhile.
    spin->settings = settings;
    spin->rewardProba = weights;
    spin->onClosed_ = std::move(onClosed);
    spin->animator = p.animator;
    p.animator->backdropOpacity = 0.8f;

    ShadowText* title =
        ShadowText::Create(p.panel, "Title", 50, Color::white(), Color(1, 1, 1, 0.9f), {0, -3});
    static_cast<RectTransform*>(title->transform())->anchoredPosition = {0, kPanelHeight / 2 - 64};
    title->SetGradient(ui::TitleTop(), ui::TitleBottom());
    title->SetText("<b>" + ui::Loc("dailyGift") + "</b>");

    // Lamps around the rim, then the turning wheel with its prizes, then the pointer on top.
    RectTransform* wheelBase = CreateRect("Wheel", p.panel, {0.5f, 0.5f}, {0.5f, 0.5f},
                                          {0, kWheelY}, {kWheelSize, kWheelSize});
    CreateImage("Rim", wheelBase, ui::Sprite("Wheel/Rim"), {0, 0},
                {kWheelSize + 30, kWheelSize + 30})
        ->raycastTarget = false;
    for (int i = 0; i < kBulbCount; ++i) {
        // Sine for x and cosine for y start at the top and go clockwise: lamp 0 is at (0, 176) and
        // lamp 4 at (176, 0). The light in Lamps therefore runs clockwise too.
        const float a = 2 * kPi * static_cast<float>(i) / kBulbCount;
        Image* bulb = CreateImage("Lamp", wheelBase, ui::Sprite("Wheel/Lamp"),
                                  {kBulbRadius * std::sin(a), kBulbRadius * std::cos(a)},
                                  {kBulbSize, kBulbSize}, kLampOff);
        bulb->raycastTarget = false;
        spin->bulbs.push_back(bulb);
    }
    // Only this rect is rotated by Update. The face and prizes are its children and turn with it;
    // the rim, lamps and hub belong to wheelBase and stay still.
    spin->pivot = CreateRect("Pivot", wheelBase, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                             {kWheelSize - 40, kWheelSize - 40});
    Image* face = CreateImage("Face", spin->pivot, ui::Sprite("Wheel/Face"), {0, 0},
                              {kWheelSize - 40, kWheelSize - 40});
    face->raycastTarget = false;
    for (int i = 0; i < 8; ++i) {
        const auto& item = settings.items[static_cast<size_t>(i)];
        const float a = SegmentCentreLocal(i) * kPi / 180.0f;
        // Segment 0 at 67.5 degrees lands at about (43, 103), right of the top.
        const Vector2 at{kPrizeRadius * std::cos(a), kPrizeRadius * std::sin(a)};
        RectTransform* slot = CreateRect("Prize", spin->pivot, {0.5f, 0.5f}, {0.5f, 0.5f}, at,
                                         {kPrizeSize, kPrizeSize});
        // The prize stands upright when its segment is under the pointer.
        slot->SetLocalEulerAngles({0, 0, SegmentCentreLocal(i) - 90.0f});
        Image* icon = CreateImage("Icon", slot, ui::Sprite(PrizeSprite(item.type)), {0, 10},
                                  {kPrizeSize, kPrizeSize});
        icon->preserveAspect = true;
        icon->raycastTarget = false;
        ShadowText* amount = ShadowText::Create(slot, "Amount", 26);
        static_cast<RectTransform*>(amount->transform())->anchoredPosition = {0, -36};
        // Amounts of InfLife are minutes, so they are formatted as InfiniteLife; the other types
        // are all formatted like coins, whatever they grant.
        amount->SetText("<b>" +
                        RewardText({item.type == DailyGiftType::InfLife ? RewardKind::InfiniteLife
                                                                        : RewardKind::Coins,
                                    item.amount,
                                    {}}) +
                        "</b>");
    }
    CreateImage("Hub", wheelBase, ui::Sprite("Wheel/Hub"), {0, 0}, {96, 96})->raycastTarget = false;
    Image* pointer =
        CreateImage("Pointer", p.panel, ui::Sprite("Wheel/Pointer"), {0, kPointerY}, kPointerSize);
    pointer->raycastTarget = false;
    spin->pointer = pointer->rectTransform();
    spin->pointer->pivot = {0.5f, 0.8f};

    spin->stopButton =
        ui::MakeButton("Stop", p.panel, "Buttons/Orange", "<b>" + ui::Loc("stop") + "</b>",
                       {0, kButtonY}, kButtonSize, 46);
    // Starts at scale 0, hidden until PopButton(true) grows it, which begins only when the popup
    // animator calls back.
    spin->stopButton->transform()->SetLocalScale({0, 0, 1});
    spin->stopButton->onClick = [spin] { spin->StopSpin(); };

    PlayUiSound(AudioManager::Sounds::UI_Popup, 0.3f);
    p.animator->Open(0.5f, [spin] { spin->StartRoutine(spin->PopButton(true)); });
    spin->StartRoutine(spin->Lamps());
    return spin;
}

Routine DailySpin::PopButton(bool in) {
    const Curve pop = Curve::PopIn();
    if (in) {
        co_await WaitSeconds(0.3f);
        // At 3 per second the growth takes about a third of a second. The last frame may fall
        // short of the curve's end, so the final scale is set after the loop.
        for (float t = 0; t < 1; t += 3 * Time::deltaTime()) {
            const float s = pop.Evaluate(t);
            stopButton->transform()->SetLocalScale({s, s, 1});
            co_await NextFrame();
        }
        stopButton->transform()->SetLocalScale({1, 1, 1});
    } else {
        // The same curve run backwards and a little faster, about a quarter of a second.
        for (float t = 1; t > 0; t -= 4 * Time::deltaTime()) {
            const float s = pop.Evaluate(t);
            stopButton->transform()->SetLocalScale({s, s, 1});
            co_await NextFrame();
        }
        stopButton->transform()->SetLocalScale({0, 0, 1});
    }
}

void DailySpin::Update() {
    const float dt = Time::deltaTime();
    // Read before Step, because Step may be the one that ends the motion, and a peg passed in that
    // last step should still flick the pointer.
    const bool wasStopped = motion.stopped();
    motion.Step(dt);
    // The lamps slow down with the wheel: after 2 s of slowing, the time per lamp has grown from
    // 0.1 to 0.3 s.
    if (motion.phase() == WheelMotion::Phase::Stopping) stepBulb += 0.1f * dt;
    if (pivot != nullptr) pivot->SetLocalEulerAngles({0, 0, motion.angle()});
    // The pointer flicks back at every peg it passes and settles again.
    if (!wasStopped && motion.ticksLastStep() > 0) {
        // Set rather than added to, so several pegs in one frame still give a single flick of at
        // most 14 degrees.
        pointerKick_ = 1;
        // At full speed the ticks would be a buzz; a soft click while slowing down.
        if (motion.phase() != WheelMotion::Phase::Spinning)
            PlayUiSound(AudioManager::Sounds::Core_BubInsert, 0.25f);
    }
    // Falls by 6 per second, so a flick is gone after a sixth of a second. At 60 frames per second
    // the first frame shows 0.9 of it, or 12.6 degrees.
    pointerKick_ = std::max(0.0f, pointerKick_ - 6 * dt);
    if (pointer != nullptr) pointer->SetLocalEulerAngles({0, 0, -14 * pointerKick_});
}

Routine DailySpin::Lamps() {
    for (Image* b : bulbs)
        b->color = kLampOff;
    if (!bulbs.empty()) bulbs[0]->color = kLampOn;
    while (!motion.stopped()) {
        bulbClock_ += Time::deltaTime();
        // A long frame moves the light several lamps: 0.25 s on the clock at a step of 0.1 moves
        // two and keeps 0.05 for later. stepBulb must stay above 0, or this loop would not end.
        while (bulbClock_ > stepBulb && !bulbs.empty()) {
            bulbClock_ -= stepBulb;
            bulbs[static_cast<size_t>(lit_)]->color = kLampOff;
            lit_ = (lit_ + 1) % static_cast<int>(bulbs.size());
            bulbs[static_cast<size_t>(lit_)]->color = kLampOn;
        }
        co_await NextFrame();
    }
    // Five changes of 0.25 s take 1.25 s, which fits in the 1.5 s that Stopping waits before Grant
    // removes the wheel. The even flashes light the lamps, so they end lit.
    for (int flash = 0; flash < 5; ++flash) {
        co_await WaitSeconds(0.25f);
        for (Image* b : bulbs)
            b->color = flash % 2 == 0 ? kLampOn : kLampOff;
    }
}

void DailySpin::StopSpin() {
    // The button can still be tapped while it shrinks; without this flag a second tap would start
    // another draw.
    if (hasClickedToStop) return;
    hasClickedToStop = true;
    PlayUiSound(AudioManager::Sounds::UI_TapBtn, 0.5f);
    StartRoutine(PopButton(false));
    StartRoutine(Stopping());
}

Routine DailySpin::Stopping() {
    const int64_t total = WheelMotion::TotalWeight(rewardProba);
    // The draw must be at least 0 and below the total. At the total itself DrawSegment returns -1,
    // which Stop ignores, and the wait below would not end.
    const int32_t a =
        drawInt ? drawInt(static_cast<int32_t>(total)) : Random::Range(0, static_cast<int>(total));
    drawnSegment = WheelMotion::DrawSegment(rewardProba, a);
    // Up to half a segment either way, so the wheel does not come to rest at the same spot of a
    // segment each time; Stop scales it down by kJitterShare.
    const float jitter = drawJitter ? drawJitter() : Random::Range(-22.5f, 22.5f);
    motion.Stop(drawnSegment, jitter);
    co_await WaitUntil([this] { return motion.stopped(); });
    // The prize is read from where the wheel rests, not from drawnSegment, so the player is paid
    // what the pointer shows.
    targetRewardIdx = motion.SegmentUnderPointer();
    PlayUiSound(AudioManager::Sounds::UI_StarGift, 0.7f);
    co_await WaitSeconds(1.5f);
    // Must stay the last step, since Grant destroys the object this routine belongs to.
    Grant();
}

void DailySpin::Grant() {
    if (granted || targetRewardIdx < 0) return;
    const DailyGiftItems item = settings.items[static_cast<size_t>(targetRewardIdx)];
    RewardGrant grant("daily_gift");
    for (const auto& r : RewardFor(item))
        grant.Add(r);
    // The day goes into the same save as the prize: a wheel whose prize was not saved is
    // offered again.
    SaveManager::SetDailyGiftDay();
    if (!grant.Commit()) {
        // Nothing granted and no day recorded; the wheel comes back at the next start.
        RewardCanvas::OnClosed done = std::move(onClosed_);
        // The callback was moved to a local first, so it can run after the wheel is given up
        // without touching a member.
        Destroy(gameObject());
        if (done) done({}, {});
        return;
    }
    // Set only once the commit has succeeded, and the analytics follow it, so a failed save is not
    // reported as a prize.
    granted = true;
    Nimbrel::NimbrelManager::GameAnalyticsDesign(
        std::string("daily_gift_retrieved:") + DailyGiftTypeName(item.type),
        static_cast<float>(item.amount));
    const CurrencyNames names = CurrencyFor(item.type);
    if (names.currency != nullptr && item.amount > 0)
        Nimbrel::NimbrelManager::GameAnalyticsUpdateCurrency(names.currency, item.amount,
                                                             names.where, names.how);
    RewardCanvas::Show(grant.items(), {.title = "dailyGift", .button = "claim"},
                       std::move(onClosed_));
    Destroy(gameObject());
}

void DailySpin::OnDestroy() {
    // A newer wheel may already have registered itself; an older one going away must not clear it.
    if (instance == this) instance = nullptr;
}

}  // namespace pellix
