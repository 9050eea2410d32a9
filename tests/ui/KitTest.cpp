// The UI kit: the popup builder's frame and its pop-in, close and page bump; counters; buttons'
// held look; the reward-card layout.
#include <gtest/gtest.h>

#include "engine/input/ScriptedInputBackend.h"
#include "engine/render/RenderFixture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "ui/Counter.h"
#include "ui/Popup.h"
#include "ui/RewardCard.h"
#include "ui/Widgets.h"

namespace pellix::ui {
namespace {

using engine::testing::RenderFixture;
using KitTest = RenderFixture;

// Checks the kit by building each widget, stepping the engine with hand-picked frame times and
// reading back colours, scales, text and positions. Popup tests swap the animator's curve for a
// linear one before opening, so every expected value is a plain fraction of the running time. The
// button test feeds scripted touches through the global input backend instead. The card layout is
// pure arithmetic and needs no fixture, so it runs as a table of cases. The scale helper reads x
// alone, which stands for the whole scale of a panel or button here.
float ScaleOf(engine::Transform* t) {
    return t->localScale().x;
}

TEST_F(KitTest, APopupIsItsOwnCanvasWithATouchEatingBackdropAndPopsInAndOut) {
    engine::Screen::SetSize(400, 800);
    Popup p = MakePopup({.name = "TestPopup", .size = {300, 200}, .sortingOrder = 123});
    auto* canvas = p.root->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder, 123);
    // Built but not yet opened, the popup is invisible: clear backdrop, panel at scale zero. The
    // backdrop must take touches even in this state, as the raycast below shows.
    EXPECT_EQ(p.backdrop->color.a, 0.0f);
    EXPECT_EQ(ScaleOf(p.panel), 0.0f);
    // The backdrop covers the screen: a touch in a corner lands on it.
    EXPECT_EQ(engine::UI::RaycastScreenPoint({2, 2}), p.backdrop);

    p.animator->curve = engine::Curve::Linear();
    bool opened = false;
    p.animator->Open(0.5f, [&] { opened = true; });
    // 0.125 s of 0.5 s is a quarter of the way, so the panel is at 0.25 and the backdrop at a
    // quarter of its final 0.5 opacity.
    engine::Engine::Frame(0.125f);
    EXPECT_FLOAT_EQ(p.backdrop->color.a, 0.125f);
    EXPECT_FLOAT_EQ(ScaleOf(p.panel), 0.25f);
    EXPECT_FALSE(opened);
    // Three more steps bring the total to exactly 0.5 s, and the callback must have fired by the
    // end of that last frame.
    for (int i = 0; i < 3; ++i)
        engine::Engine::Frame(0.125f);
    EXPECT_FLOAT_EQ(p.backdrop->color.a, 0.5f);
    EXPECT_FLOAT_EQ(ScaleOf(p.panel), 1.0f);
    EXPECT_TRUE(opened);
    // The backdrop keeps the shade's colour while its opacity moves.
    EXPECT_FLOAT_EQ(p.backdrop->color.b, Shade(0).b);

    // Closing runs the same backwards, then calls back.
    bool closed = false;
    p.animator->Close(0.5f, [&] { closed = true; });
    engine::Engine::Frame(0.25f);
    EXPECT_FLOAT_EQ(p.backdrop->color.a, 0.25f);
    EXPECT_FLOAT_EQ(ScaleOf(p.panel), 0.5f);
    engine::Engine::Frame(0.25f);
    EXPECT_FLOAT_EQ(p.backdrop->color.a, 0.0f);
    EXPECT_TRUE(closed);
}

TEST_F(KitTest, APopupWithAParentIsALayerOfItAndABumpLeavesTheBackdrop) {
    Popup outer = MakePopup({.name = "Outer"});
    Popup inner = MakePopup({.name = "Inner", .parent = outer.root->transform()});
    // A nested popup must not get a canvas of its own; it hangs under the outer root and is drawn
    // as part of that canvas.
    EXPECT_EQ(inner.root->GetComponent<engine::Canvas>(), nullptr);
    EXPECT_EQ(inner.root->transform()->parent(), outer.root->transform());

    inner.animator->curve = engine::Curve::Linear();
    inner.animator->Open(0.25f);
    // 0.375 s in all, longer than the 0.25 s opening, so the opacity must also stop at 0.5 instead
    // of running past it.
    for (int i = 0; i < 3; ++i)
        engine::Engine::Frame(0.125f);
    ASSERT_FLOAT_EQ(inner.backdrop->color.a, 0.5f);
    // A new page pops the panel again; the shade stays where it is.
    inner.animator->Bump(0.5f);
    // Checked before any frame runs: the bump itself drops the panel to zero, so the old page
    // never shows at full size.
    EXPECT_FLOAT_EQ(ScaleOf(inner.panel), 0.0f);
    engine::Engine::Frame(0.25f);
    EXPECT_FLOAT_EQ(ScaleOf(inner.panel), 0.5f);
    EXPECT_FLOAT_EQ(inner.backdrop->color.a, 0.5f);
    engine::Engine::Frame(0.25f);
    EXPECT_FLOAT_EQ(ScaleOf(inner.panel), 1.0f);
}

TEST_F(KitTest, ACounterShowsItsNumberBesideItsIcon) {
    engine::Canvas* c = engine::CreateCanvas("C");
    Counter* coins = MakeCounter("Coins", c->transform(), "Icons/Coin", {0, 0}, {170, 56});
    coins->SetValue(12345);
    EXPECT_EQ(coins->shown, "12345");
    EXPECT_EQ(coins->value->main->text, "12345");
    // The shadow is a second text object and has to follow every change, or the old number would
    // show behind the new one.
    EXPECT_EQ(coins->value->shadow->text, "12345");
    coins->SetText("Full");
    EXPECT_EQ(coins->value->main->text, "Full");
    // The icon sits on the plate's left end, the number to its right.
    const auto* icon = static_cast<engine::RectTransform*>(coins->icon->transform());
    // The text sits inside a holder, and it is the holder that is placed on the plate, hence the
    // parent.
    const auto* number = static_cast<engine::RectTransform*>(coins->value->transform()->parent());
    EXPECT_LT(icon->anchoredPosition.x, 0);
    EXPECT_GT(number->anchoredPosition.x, icon->anchoredPosition.x);
}

TEST_F(KitTest, AButtonSinksWhileHeldAndClicksOnRelease) {
    engine::Screen::SetSize(400, 400);
    engine::Canvas* c = engine::CreateCanvas("C", 400);
    engine::Button* b =
        MakeButton("Play", c->transform(), "Buttons/Green", "Play", {0, 0}, {200, 80}, 30);
    auto* caption = b->transform()->Find("Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->gameObject()->GetComponent<engine::ShadowText>()->main->text, "Play");
    int clicks = 0;
    b->onClick = [&] { ++clicks; };
    engine::ScriptedInputBackend script;
    // The finger goes down in frame 2 and up in frame 4, in the middle of the 400 × 400 screen,
    // where the button lies.
    script.TouchDown(2, {200, 200}).TouchUp(4, {200, 200});
    engine::Input::SetBackend(&script);
    // Indexed by frame number from 1, so slot 0 stays unused.
    float scale[6] = {};
    for (int f = 1; f <= 5; ++f) {
        engine::Engine::Frame(1.0f / 60);
        scale[f] = ScaleOf(b->transform());
    }
    // The script lives on this function's stack, so the engine must let go of it before the test
    // returns.
    engine::Input::SetBackend(nullptr);
    EXPECT_FLOAT_EQ(scale[1], 1.0f);
    EXPECT_FLOAT_EQ(scale[2], 0.95f);
    EXPECT_FLOAT_EQ(scale[3], 0.95f);
    EXPECT_FLOAT_EQ(scale[5], 1.0f);
    EXPECT_EQ(clicks, 1);
}

// Neighbours are a card plus a gap apart: 110 across, 130 down. Five cards at three to a row make
// two rows at y = 65 and -65; the last holds two cards, centred on their own at x = -55 and 55
// rather than lined up under the first row.
TEST(RewardCards, RowsAreCentredAndTheLastRowOnItsOwn) {
    struct Case {
        int count, perRow;
        std::vector<engine::Vector2> at;
    };
    // Cards 100 × 120, 10 apart.
    const Case cases[] = {
        {0, 3, {}},
        {1, 3, {{0, 0}}},
        {3, 3, {{-110, 0}, {0, 0}, {110, 0}}},
        {2, 0, {{0, 65}, {0, -65}}},  // at least one to a row
        {5, 3, {{-110, 65}, {0, 65}, {110, 65}, {-55, -65}, {55, -65}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.count);
        const auto at = RewardCardPositions(k.count, {100, 120}, 10, k.perRow);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // same i.
        ASSERT_EQ(at.size(), k.at.size());
        for (size_t i = 0; i < at.size(); ++i) {
            EXPECT_NEAR(at[i].x, k.at[i].x, 1e-3f);
            EXPECT_NEAR(at[i].y, k.at[i].y, 1e-3f);
        }
    }
}

TEST_F(KitTest, ARewardCardShowsItsIconOverItsAmount) {
    engine::Canvas* c = engine::CreateCanvas("C");
    RewardCard r = MakeRewardCard("Prize", c->transform(), "Icons/Coin", "x250", {0, 0});
    EXPECT_EQ(r.amount->main->text, "x250");
    EXPECT_GT(
        static_cast<engine::RectTransform*>(r.icon->transform())->anchoredPosition.y,
        static_cast<engine::RectTransform*>(r.amount->transform()->parent())->anchoredPosition.y);
    // The card is only a picture, so it must not catch touches meant for what lies around or
    // beneath it.
    EXPECT_FALSE(r.card->raycastTarget);
}

}  // namespace
}  // namespace pellix::ui
