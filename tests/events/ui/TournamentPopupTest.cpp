// The tournament's list on the real UI layer, headless: the player's row is tinted and scrolled
// into view, the long list is clipped to its frame, the finished tournament's claim pays once.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/loc/Localization.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "events/TournamentFixture.h"
#include "events/tournament/ui/TournamentIcon.h"
#include "events/tournament/ui/TournamentPopup.h"

namespace pellix::testing {
namespace {

constexpr int kWidth = 540, kHeight = 1170;

class TournamentPopupTest : public TournamentTest {
protected:
    void SetUp() override {
        // SDL reads this when its video starts, so it has to be set before anything does that. The
        // dummy driver needs no display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        TournamentTest::SetUp();
        engine::UI::Reset();
        engine::Localization::Get().LoadDefault();
        engine::Localization::Get().SetLanguage("en");
        // The same size as the offscreen renderer, so that canvas positions and clip rectangles
        // can be compared.
        engine::Screen::SetSize(kWidth, kHeight);
    }
    void TearDown() override {
        // The UI is cleared before the base fixture takes away the scene and services.
        engine::UI::Reset();
        TournamentTest::TearDown();
    }
    // 49 bots from 500 down by 10: a player with `score` stands below those above it.
    TournamentManager& Field(int32_t score, int64_t endsIn) {
        // The scores run from 500 to 20. A score of 255 has the 25 bots from 500 to 260 above it
        // and ranks 26; a score of 1 is below them all and ranks 50.
        std::vector<int32_t> bots;
        for (int i = 0; i < 49; ++i)
            bots.push_back(500 - 10 * i);
        TournamentManager& m = Running(score, bots);
        // Replaces the end one hour ahead that Running has set.
        m.tournanentData.endTime = m.tournanentData.endTimeLong = kNow + endsIn;
        return m;
    }
    // Steps the engine in frames of a sixtieth of a second, so 0.5 is about thirty frames, without
    // waiting in real time.
    static void Run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60)
            engine::Engine::Frame(1.0f / 60);
    }
    // A missing component counts as not shown, and so does one whose parent is hidden.
    static bool Shown(engine::Component* c) {
        return c != nullptr && c->gameObject()->activeInHierarchy();
    }
};

TEST_F(TournamentPopupTest, ThePlayersRowIsTintedAndScrolledIntoView) {
    struct Case {
        int32_t score;
        int rank;
    };
    // At the top, in the middle, and last (the list cannot scroll past its end).
    for (const Case& k : {Case{600, 1}, Case{255, 26}, Case{1, 50}}) {
        SCOPED_TRACE(k.rank);
        // Removes the popup and UI of the case before, so each rank is checked on a fresh list.
        engine::Engine::Reset();
        engine::UI::Reset();
        Field(k.score, 3600);
        TournamentPopup* popup = TournamentPopup::Open();
        ASSERT_NE(popup, nullptr);
        Run(0.5f);
        EXPECT_EQ(popup->rank, k.rank);
        ASSERT_NE(popup->playerRow, nullptr);
        ASSERT_EQ(popup->rows.size(), 50u);
        const auto* plate = popup->playerRow->gameObject()->GetComponent<engine::Image>();
        // Any row but the player's will do for the comparison: at rank 1 the player has row 0, so
        // row 1 is taken.
        const auto* other = popup->list.content->children()[k.rank == 1 ? 1 : 0]
                                ->gameObject()
                                ->GetComponent<engine::Image>();
        EXPECT_NE(plate->color.r, other->color.r);  // its own tint
        // Rows lie at negative y below the top of the content, so the sign is turned to get a
        // distance downwards that compares with the scroll offset.
        const float top = -popup->playerRow->anchoredPosition.y;
        const float bottom = top + popup->playerRow->sizeDelta.y;
        const float offset = popup->list.scroll->scrollOffset().y;
        const float view = popup->list.viewport->sizeDelta.y;
        // The row must lie within the visible stretch from offset to offset + view, give or take
        // half a unit for float error.
        EXPECT_GE(top, offset - 0.5f);
        EXPECT_LE(bottom, offset + view + 0.5f);
    }
}

TEST_F(TournamentPopupTest, TheLongListIsClippedToItsFrame) {
    Field(255, 3600);
    auto renderer = engine::Renderer::CreateOffscreen(kWidth, kHeight);
    ASSERT_TRUE(renderer);
    TournamentPopup* popup = TournamentPopup::Open();
    Run(0.5f);
    ASSERT_NE(popup->list.viewport->gameObject()->GetComponent<engine::RectMask>(), nullptr);
    // Clipping only matters if the list is much longer than its frame.
    EXPECT_GT(popup->list.content->sizeDelta.y, 3 * popup->list.viewport->sizeDelta.y);
    engine::SceneRenderer::RenderFrame(*renderer);
    // The viewport's rectangle on screen is the clip the rows are drawn in.
    engine::Vector2 corners[4];
    // As used below, corner 0 is the bottom left, 1 the top left and 2 the top right.
    popup->list.viewport->GetCanvasCorners(corners);
    auto* canvas = popup->gameObject()->GetComponent<engine::Canvas>();
    const float s = canvas->scaleFactor();
    // Canvas y grows upwards while the clip's y counts down from the top of the screen. At scale
    // 1, a top edge at 1000 becomes 1170 - 1000 = 170.
    const engine::Renderer::ClipRect expected{
        static_cast<int>(std::lround(corners[0].x * s)),
        static_cast<int>(std::lround(kHeight - corners[1].y * s)),
        static_cast<int>(std::lround((corners[2].x - corners[0].x) * s)),
        static_cast<int>(std::lround((corners[1].y - corners[0].y) * s))};
    bool found = false;
    // A frame may use several clips, so one match is enough; one pixel of difference is allowed
    // for rounding.
    for (const auto& c : renderer->ClipsThisFrame()) {
        if (std::abs(c.x - expected.x) <= 1 && std::abs(c.y - expected.y) <= 1 &&
            std::abs(c.w - expected.w) <= 1 && std::abs(c.h - expected.h) <= 1)
            found = true;
    }
    EXPECT_TRUE(found);
    // The first row has scrolled out above the frame: a touch there does not reach it.
    engine::Vector2 first[4];
    static_cast<engine::RectTransform*>(popup->list.content->children()[0])
        ->GetCanvasCorners(first);
    // Corner 0 is the row's lower edge, so the whole row lies above the viewport.
    EXPECT_GT(first[0].y, corners[1].y);
}

TEST_F(TournamentPopupTest, TheFinishedTournamentsClaimPaysOnceAndRemovesTheIcon) {
    // The six bots from 500 to 450 are above 445.
    TournamentManager& m = Field(445, 3600);  // rank 7
    engine::Canvas* home = engine::CreateCanvas("Home");
    TournamentIcon* icon = MakeTournamentIcon(home->transform(), {0, 0});
    // Checked while the tournament still runs, with the full hour left for the timer.
    ASSERT_TRUE(icon->Initialize(false));
    EXPECT_EQ(icon->rankText->main->text, "<b>7</b>");
    EXPECT_EQ(icon->timerText->main->text, "<b>1:00:00</b>");
    clock.SetUtc(static_cast<double>(kNow + 3700));  // over

    // The callback writes to these by reference, so they are declared before the popup and outlive
    // its use of them.
    GrantedRewards handed;
    int closed = 0;
    TournamentPopup* popup = TournamentPopup::Open([&](const GrantedRewards& g) {
        handed = g;
        ++closed;
    });
    ASSERT_NE(popup, nullptr);
    Run(0.5f);
    EXPECT_TRUE(popup->finished);
    EXPECT_EQ(popup->title->main->text, "<b>Well done!</b>");
    // A finished tournament offers only the claim, so that the list cannot be left without it.
    EXPECT_FALSE(Shown(popup->closeButton));
    ASSERT_TRUE(Shown(popup->claimButton));
    popup->ClickOnBG();  // the claim waits: a tap beside it does not close
    Run(0.5f);
    ASSERT_EQ(TournamentPopup::instance, popup);

    const int32_t coins = SaveManager::playerData->coins;
    popup->claimButton->Click();
    // A second claim right after the click. The balance check below allows for 200 coins once, not
    // 400.
    popup->Claim();
    EXPECT_FALSE(Shown(popup->claimButton));
    // Paid as soon as the claim is made, before the reward panel is confirmed.
    EXPECT_EQ(SaveManager::playerData->coins, coins + 200);
    EXPECT_EQ(m.tournanentData.score, 0);
    ASSERT_NE(popup->rewardPanel, nullptr);
    Run(0.5f);
    EXPECT_EQ(engine::GameObject::Find("TournamentIcon"), nullptr);
    // Confirming the reward panel is what closes the popup and hands the rewards to the callback.
    engine::GameObject::Find("Ok")->GetComponent<engine::Button>()->Click();
    Run(0.5f);
    EXPECT_EQ(closed, 1);
    // The reward for rank 7 in the shipped settings, which this test does not replace; changing
    // that tier changes these numbers.
    EXPECT_EQ(handed, (GrantedRewards{{"coins", 200}, {"bonus3", 1}}));
    EXPECT_EQ(engine::GameObject::Find("TournamentPopup"), nullptr);
    // No tournament now: nothing opens.
    EXPECT_EQ(TournamentPopup::Open(), nullptr);
}

TEST_F(TournamentPopupTest, ARunningListClosesFromItsButtonOrBesideIt) {
    Field(255, 3600);
    // The tournament is set up once for both ways: closing a running list must leave it in place,
    // or the second Open would return null.
    for (int way = 0; way < 2; ++way) {
        int closed = 0;
        TournamentPopup* popup = TournamentPopup::Open([&](const GrantedRewards&) { ++closed; });
        ASSERT_NE(popup, nullptr);
        Run(0.5f);
        EXPECT_FALSE(Shown(popup->claimButton));
        if (way == 0)
            popup->closeButton->Click();
        else
            popup->ClickOnBG();
        Run(0.5f);
        // The callback runs on a plain close as well, and just once.
        EXPECT_EQ(closed, 1);
        // The popup's object must be gone from the scene, not merely hidden.
        EXPECT_EQ(engine::GameObject::Find("TournamentPopup"), nullptr);
    }
}

}  // namespace
}  // namespace pellix::testing
