/*
 * Plays the stars of a win flying into the star chest. Animate takes the count before the win,
 * picks the slots and starts one AnimatingStar per star with staggered delays. Each landing raises
 * initStarsInChest, so that member is a running total, and ShowCount redraws the label and bar
 * from it. The last star to land reports through onDone, which lets the caller wait for the whole
 * sequence.
 */
#include "chest/WinAnimation.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Curve.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "rewards/UiSound.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using namespace engine;

namespace {
constexpr float kStarSize = 110, kStarGap = 120;
}  // namespace

// Uses 20 until the settings are loaded, and never returns less than 1, so the division in
// BarShare has a usable size.
int32_t WinAnimation::ChestSize() const {
    return StaticData::gameSettings ? std::max(StaticData::gameSettings->starsInStarChest, 1) : 20;
}

// Keeps the row symmetric: one star takes the middle, two take the outer slots. Counts above three
// fill the row, and zero or less leaves it empty.
std::array<bool, 3> WinAnimation::SlotsFor(int count) {
    switch (count) {
        case 1:
            return {false, true, false};
        case 2:
            return {true, false, true};
        default:
            return count >= 3 ? std::array<bool, 3>{true, true, true}
                              : std::array<bool, 3>{false, false, false};
    }
}

float WinAnimation::BarShare(int32_t shown, int32_t chestSize) {
    // A size of zero or less counts as full instead of being divided by. Otherwise 7 of 20 gives
    // 0.35, and 23 of 20 is cut to 1.
    if (chestSize <= 0) return 1;
    return std::clamp(static_cast<float>(shown) / static_cast<float>(chestSize), 0.0f, 1.0f);
}

WinAnimation* WinAnimation::Create(Transform* parent, const Layout& layout) {
    RectTransform* root = CreateStretched("WinAnimation", parent);
    auto* win = root->gameObject()->AddComponent<WinAnimation>();
    win->widthParentBar = layout.barWidth;
    win->chestTransform = CreateRect("Chest", root, {0.5f, 0.5f}, {0.5f, 0.5f}, layout.chestAt,
                                     {layout.chestSize, layout.chestSize});
    CreateImage("ChestPicture", win->chestTransform, ui::Sprite("Chest/StarBody"), {0, 0},
                {layout.chestSize, layout.chestSize})
        ->raycastTarget = false;
    CreateImage("ChestLid", win->chestTransform, ui::Sprite("Chest/StarLid"), {0, 0},
                {layout.chestSize, layout.chestSize})
        ->raycastTarget = false;
    const Vector2 barAt{0, -layout.chestSize / 2 - 18};
    Image* back = ui::MakeIcon("BarBack", win->chestTransform, "Panels/Counter", barAt,
                               {layout.barWidth + 12, 34});
    back->color = Color(0.3f, 0.2f, 0.35f, 1);
    Image* bar = CreateImage("Bar", back->transform(), ui::Sprite("Panels/Counter"), {0, 0},
                             {layout.barWidth, 24}, Color(1.0f, 0.82f, 0.2f, 1));
    bar->raycastTarget = false;
    win->progressBar = bar->rectTransform();
    // Anchor and pivot sit on the left edge, so a change of width moves just the right end. The
    // back is 12 wider than the bar, which leaves the 6 of margin set below on either side.
    win->progressBar->anchorMin = win->progressBar->anchorMax = {0, 0.5f};
    win->progressBar->pivot = {0, 0.5f};
    win->progressBar->anchoredPosition = {6, 0};
    win->starCountText = ShadowText::Create(back->transform(), "Count", 24);
    for (int i = 0; i < 3; ++i) {
        const Vector2 at{layout.starsAt.x + kStarGap * static_cast<float>(i - 1),
                         layout.starsAt.y + (i == 1 ? 18.0f : 0.0f)};
        Image* star =
            CreateImage("Star", root, ui::Sprite("Icons/Star"), at, {kStarSize, kStarSize});
        star->raycastTarget = false;
        // Hidden until AnimatingStar reaches its turn.
        star->gameObject()->SetActive(false);
        win->starSprites[static_cast<size_t>(i)] = star;
    }
    return win;
}

void WinAnimation::ShowCount() {
    // Stars past a full chest wait for the next one: the label never counts beyond the chest.
    const int32_t shown = std::min(initStarsInChest, ChestSize());
    starCountText->SetText("<b>" + std::to_string(shown) + "/" + std::to_string(ChestSize()) +
                           "</b>");
    // BarShare does its own clamping, so the uncapped total can be passed in.
    progressBar->sizeDelta = {widthParentBar * BarShare(initStarsInChest, ChestSize()),
                              progressBar->sizeDelta.y};
}

// Must get the number of stars held before this win, because the landings add the new ones
// themselves.
void WinAnimation::Animate(int count, int32_t initStars) {
    initStarsInChest = initStars;
    ShowCount();
    const auto slots = SlotsFor(count);
    static constexpr float kDelays[3] = {0.1f, 0.4f, 0.7f};
    int started = 0;
    // Counted up front so the loop can tell which star is the last one.
    const int total = static_cast<int>(std::count(slots.begin(), slots.end(), true));
    for (int i = 0; i < 3; ++i) {
        if (!slots[static_cast<size_t>(i)]) continue;
        ++started;
        // The delay goes by launch order, not by slot: two stars use slots 0 and 2 but start at
        // 0.1 and 0.4 s. As the animations are equally long, the star launched last also lands
        // last.
        StartRoutine(AnimatingStar(i, kDelays[started - 1], started == total));
    }
    // With no star there is no routine to call onDone, so it is called here.
    if (total == 0 && onDone) onDone();
}

Routine WinAnimation::AnimatingStar(int starIdx, float delay, bool last) {
    co_await WaitSeconds(delay);
    Image* star = starSprites[static_cast<size_t>(starIdx)];
    RectTransform* rect = star->rectTransform();
    // Remembered so that the star returns to its slot after the flight and Animate can be run
    // again.
    const Vector2 home = rect->anchoredPosition;
    star->gameObject()->SetActive(true);
    PlayUiSound(AudioManager::Sounds::Flow_Woosh, 0.4f);
    const Curve pop = Curve::PopIn();
    for (float t = 0; t < 1; t += 1.5f * Time::deltaTime()) {
        const float s = pop.Evaluate(t);
        rect->SetLocalScale({s, s, 1});
        co_await NextFrame();
    }
    rect->SetLocalScale({1, 1, 1});
    co_await WaitSeconds(0.4f);
    // The flight: the offset from the chest shrinks on an ease-in, the star with it.
    const Vector2 target = chestTransform->anchoredPosition;
    const Vector2 p{home.x - target.x, home.y - target.y};
    for (float t = 1; t > 0; t -= 2.5f * Time::deltaTime()) {
        // t runs down from 1 to 0 in about 0.4 s, and k with it: 1 at the slot, 0.5 halfway, 0 at
        // the chest.
        const float k = t * t * (3 - 2 * t);
        rect->anchoredPosition = {target.x + p.x * k, target.y + p.y * k};
        // The scale is 1 at the start, about 0.59 at t = 0.5 and close to 0.35 on arrival.
        const float s = 0.35f + 0.65f * (0.5f * t + 0.5f) * k;
        rect->SetLocalScale({s, s, 1});
        co_await NextFrame();
    }
    star->gameObject()->SetActive(false);
    rect->anchoredPosition = home;
    // Counted on landing, not at launch, so the label changes as the star arrives.
    ++initStarsInChest;
    ShowCount();
    // Runs for every landing at or past the full size. Starting from 19 of 20, three stars call it
    // three times, so the callback has to accept repeats.
    if (initStarsInChest >= ChestSize() && onChestFull) onChestFull();
    ui::Spark(chestTransform, 180);
    PlayUiSound(AudioManager::Sounds::UI_StarHit, 0.7f);
    StartRoutine(BumpChest());
    if (last && onDone) {
        // The 0.3 s outlasts the bump of about 0.25 s, so the chest has normally settled when
        // onDone runs.
        co_await WaitSeconds(0.3f);
        onDone();
    }
}

Routine WinAnimation::BumpChest() {
    const Curve pop = Curve::PopIn();
    for (float t = 0; t < 1; t += 4 * Time::deltaTime()) {
        // The chest dips to 0.85 where the curve is 0 and is back at 1 where it reaches 1. Stars
        // land about 0.3 s apart, so one bump normally ends before the next begins.
        const float s = 0.85f + 0.15f * pop.Evaluate(t);
        chestTransform->SetLocalScale({s, s, 1});
        co_await NextFrame();
    }
    chestTransform->SetLocalScale({1, 1, 1});
}

}  // namespace pellix
