/*
 * Shows the running tournament as a button with the player's rank and a countdown.
 * MakeTournamentIcon builds the object and its labels; Initialize must follow, as it fills them
 * from the manager or destroys the icon when there is nothing to show. After that Update counts
 * down on its own from the seconds read once, without asking the manager again, and passes the
 * timer text on to the popup while one exists. A tap opens the tournament list.
 */
#include "events/tournament/ui/TournamentIcon.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Curve.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "events/tournament/TournamentManager.h"
#include "events/tournament/ui/TournamentPopup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

namespace {
// Shares of the icon's size: the rank badge at its top right, the countdown plate under it.
constexpr float kBadgeSize = 0.42f, kBadgeX = 0.36f, kBadgeY = 0.34f, kRankText = 0.22f;
// At size 100 the plate is 130 by 34 and centred 54 below the middle, so its top edge at -37
// overlaps the icon's lower edge at -50.
constexpr float kPlateWidth = 1.3f, kPlateHeight = 0.34f, kPlateY = -0.54f, kTimerText = 0.22f;
}  // namespace

TournamentIcon::~TournamentIcon() {
    // Only the registered icon clears the pointer, so an older one that goes later does not
    // unregister its successor.
    if (instance == this) instance = nullptr;
}

// After false the icon has been given up for destruction and the caller must not use it further.
// Exactly 0 seconds left still counts as running here.
bool TournamentIcon::Initialize(bool bump) {
    TournamentManager* m = TournamentManager::instance;
    if (m == nullptr || m->tournanentData.score == 0 || m->SecondsLeft() < 0) {
        if (instance == this) instance = nullptr;
        engine::Destroy(gameObject());
        return false;
    }
    rankText->SetText("<b>" + std::to_string(m->GetRank()) + "</b>");
    secondsLeft = m->SecondsLeft();
    ShowTimer();
    if (bump) StartRoutine(BumpIn());
    return true;
}

void TournamentIcon::ShowTimer() {
    timer = TournamentManager::TimerText(secondsLeft);
    timerText->SetText("<b>" + timer + "</b>");
    // The popup gets the same string, so both countdowns change together.
    if (TournamentPopup::instance != nullptr) TournamentPopup::instance->SetTimer(timer);
}

// Whole seconds are taken off and the fraction is carried over, so no time is lost between ticks.
// A tick_ of 2.4 takes 2 seconds off and leaves 0.4.
void TournamentIcon::Update() {
    tick_ += engine::Time::deltaTime();
    if (tick_ < 1.0f) return;
    const float whole = std::floor(tick_);
    tick_ -= whole;
    secondsLeft -= static_cast<int64_t>(whole);
    ShowTimer();
}

void TournamentIcon::OpenTournament() {
    // The home screen's opener puts the list on its popup stack, so the back key closes it.
    if (TournamentManager::openTournamentPopup) {
        TournamentManager::openTournamentPopup();
    } else {
        TournamentPopup::Open();
    }
}

// The icon stays at zero size for half a second, then grows along the curve. t advances at twice
// the frame time, so the growth takes about another half second.
engine::Routine TournamentIcon::BumpIn() {
    transform()->SetLocalScale({0, 0, 1});
    co_await engine::WaitSeconds(0.5f);
    const engine::Curve bump = engine::Curve::PopIn();
    for (float t = 0; t < 1; t += 2 * engine::Time::deltaTime()) {
        const float s = bump.Evaluate(t);
        transform()->SetLocalScale({s, s, 1});
        co_await engine::NextFrame();
    }
    // The loop ends without evaluating the curve at 1, so the full size is set outright.
    transform()->SetLocalScale({1, 1, 1});
}

TournamentIcon* MakeTournamentIcon(engine::Transform* parent, engine::Vector2 position,
                                   float size) {
    engine::RectTransform* root = engine::CreateRect("TournamentIcon", parent, {0.5f, 0.5f},
                                                     {0.5f, 0.5f}, position, {size, size});
    auto* icon = root->gameObject()->AddComponent<TournamentIcon>();
    // Registers the newest icon at once, before Initialize has decided whether it stays.
    TournamentIcon::instance = icon;
    icon->button = engine::CreateButton("Button", root, ui::Sprite("Tournament/Icon"), "", {0, 0},
                                        {size, size});
    icon->button->gameObject()->GetComponent<engine::Image>()->preserveAspect = true;
    icon->button->onClick = [icon] { icon->OpenTournament(); };
    engine::Image* badge = engine::CreateImage("RankBadge", root, ui::Sprite("Panels/Counter"),
                                               {size * kBadgeX, size * kBadgeY},
                                               {size * kBadgeSize * 1.3f, size * kBadgeSize});
    // Slicing needs a sprite with a border; otherwise the image keeps its type.
    if (badge->sprite && badge->sprite->border.any()) badge->type = engine::Image::Type::Sliced;
    // The badge lies over the button's corner and must not take the taps meant for it.
    badge->raycastTarget = false;
    icon->rankText = ui::MakeLabel("Rank", badge->transform(), size * kRankText, {0, 1},
                                   {size * kBadgeSize * 1.3f, size * kBadgeSize},
                                   engine::Color(1.0f, 0.93f, 0.6f));
    engine::Image* plate =
        engine::CreateImage("TimePlate", root, ui::Sprite("Panels/Counter"), {0, size * kPlateY},
                            {size * kPlateWidth, size * kPlateHeight});
    if (plate->sprite && plate->sprite->border.any()) plate->type = engine::Image::Type::Sliced;
    plate->raycastTarget = false;
    icon->timerText = ui::MakeLabel("Time", plate->transform(), size * kTimerText, {0, 1},
                                    {size * kPlateWidth - 10, size * kPlateHeight},
                                    engine::Color(1.0f, 0.93f, 0.6f));
    return icon;
}

}  // namespace pellix
