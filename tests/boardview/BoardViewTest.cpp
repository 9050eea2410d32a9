// The dressed board without a window: the Timer mode's clock popup and the looks that follow the
// balls, on real level records.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "board/BoardScene.h"
#include "board/GameManager.h"
#include "board/InGameTextManager.h"
#include "board/ScoreManager.h"
#include "boardview/BoardArt.h"
#include "boardview/BoardView.h"
#include "boardview/ClockPopup.h"
#include "data/SaveManager.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix {
namespace {

// Loads real level records into a dressed board that has no window, moves it forward frame by
// frame, and compares what the view shows with the state of the game. Load writes the level into
// the player data and then loads the scene; Seconds runs the intro, the rolling chains and the
// label animations. The tests then read the view, the ball renderers and the floating texts
// directly. Nothing lays the canvases out here, so tests that measure boxes call Canvas::Layout
// first. The fixture resets the engine on both sides of a test, so no board carries over. The star
// marker test at the end needs no board.
class DressedBoard : public ::testing::Test {
protected:
    void SetUp() override {
        static GameSettings settings;
        // The records are static, so later tests in the same run reuse them instead of reading the
        // data again. Their lifetime matters too: StaticData is handed a pointer to them.
        if (settings.levels.empty())
            DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
        // The tests load levels up to 20. A fatal failure in SetUp makes the test framework skip
        // the test body, so no level past the end is asked for.
        ASSERT_GE(settings.levels.size(), 20u);
        StaticData::InstallGameSettings(&settings);
        engine::Engine::Reset();
        engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
        engine::Screen::SetSize(540, 1170);
        // The seed is set before a test loads its scene, so whatever the load draws from
        // engine::Random repeats from run to run.
        engine::Random::InitState(5);
    }
    void TearDown() override { engine::Engine::Reset(); }
    // The level reaches the board through SaveManager::playerData, so it has to be written before
    // LoadScene. The manager's instance is dereferenced without a check: the scene must have
    // created it by the time LoadScene returns.
    GameManager& Load(int level) {
        PlayerData player;
        player.level = level;
        SaveManager::playerData = player;
        boardview::BoardView::RegisterScene();
        engine::SceneManager::LoadScene(BoardScene::kName);
        return *GameManager::instance;
    }
    // Runs whole frames until their summed time reaches s, so it can go slightly past it.
    // Seconds(1.0f / 60.0f) is exactly one frame: the loop runs at t = 0 and stops at t = 1/60.
    void Seconds(float s) {
        for (float t = 0; t < s; t += 1.0f / 60.0f)
            engine::Engine::Frame(1.0f / 60.0f);
    }
};

TEST_F(DressedBoard, TheClockPopupHoldsTheTimerLevelUntilItsStartThenTheClockRuns) {
    GameManager& gm = Load(14);  // a Timer level
    ASSERT_EQ(gm.gameMode, GameMode::Timer);
    // Twenty seconds is far longer than the popup's own animation, so a popup that closed itself
    // after a while would be gone by the check below.
    Seconds(20.0f);
    boardview::BoardView* view = boardview::BoardView::instance;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->clockPopup(), nullptr) << "the popup waits without limit for its start";
    EXPECT_TRUE(gm.gamePaused);
    // Read while the game is still paused; the last check needs a smaller value than this to show
    // that the countdown moves once the popup has left.
    const float before = gm.secondsLeft;

    view->clockPopup()->Close();
    Seconds(0.7f);  // the clock flies home in half a second
    EXPECT_EQ(view->clockPopup(), nullptr);
    EXPECT_FALSE(gm.gamePaused);
    EXPECT_TRUE(gm.clockRunning);
    Seconds(2.0f);
    EXPECT_LT(gm.secondsLeft, before);
}

TEST_F(DressedBoard, EveryChainBallShowsItsColoursPictureOverItsShadowAndUnderItsGloss) {
    GameManager& gm = Load(20);
    // Gives the chains time to roll into view; the count at the end needs more than ten visible
    // balls.
    Seconds(8.0f);
    const boardview::BoardArt& art = boardview::BoardArt::Get();
    int checked = 0;
    for (const auto& balls : gm.ballsOnPath) {
        for (const Ball* b : balls) {
            // A negative colour must be skipped before it is used as an index below: cast to
            // size_t it would become a huge number. Balls of a special type are left out because
            // only plain ones are expected to carry the colour's picture.
            if (!b->isVisible || b->color < 0 || b->type != BallType::Normal) continue;
            // The base layer is the shadow object's last child.
            engine::Transform* shadow = b->shadowTrans;
            auto* base = shadow->GetChild(shadow->childCount() - 1)
                             ->gameObject()
                             ->GetComponent<engine::SpriteRenderer>();
            ASSERT_NE(base, nullptr);
            EXPECT_TRUE(base->enabled());
            EXPECT_EQ(base->sprite, art.ballBases[static_cast<size_t>(b->color)]);
            // A lower sorting order is drawn first, so layer 0 has to lie under the colour picture
            // and layer 2 over it.
            EXPECT_LT(b->shadowRenderers[0]->sortingOrder, base->sortingOrder);
            EXPECT_GT(b->shadowRenderers[2]->sortingOrder, base->sortingOrder);
            checked += 1;
        }
    }
    // Without this the test would also pass on a board where the filter above had skipped all the
    // balls.
    EXPECT_GT(checked, 10);
}

// The canvas box of a bar element.
struct Box {
    float x0, y0, x1, y1;
};
// Takes corner 0 as the low corner and corner 2 as the one diagonally opposite. The cast is
// unchecked, so t must belong to a UI element with a RectTransform.
Box CanvasBox(engine::Transform* t) {
    engine::Vector2 c[4];
    static_cast<engine::RectTransform*>(t)->GetCanvasCorners(c);
    return {c[0].x, c[0].y, c[2].x, c[2].y};
}

TEST_F(DressedBoard, EveryBarElementLaysItselfOutAgainWhenTheWindowIsResizedMidLevel) {
    GameManager& gm = Load(12);
    Seconds(3.0f);
    boardview::BoardView* view = boardview::BoardView::instance;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->levelText, nullptr);
    ASSERT_NE(gm.pauseButton, nullptr);
    // The order is fixed, and the "element i" in a failure message refers to it: 0 level text, 1
    // score text, 2 progress fill, 3 pause button, then the stars. The boxes are read anew on each
    // call, since a resize makes earlier ones stale.
    auto elements = [&] {
        std::vector<Box> out = {
            CanvasBox(view->levelText->transform()), CanvasBox(view->scoreText->transform()),
            CanvasBox(view->progressFill->transform()), CanvasBox(gm.pauseButton->transform())};
        for (auto* star : view->starsRect)
            out.push_back(CanvasBox(star));
        return out;
    };
    auto expectInside = [&](const char* when) {
        // The renderer's layout pass, which a board without a window does not run.
        for (engine::Canvas* c : engine::Canvas::All())
            c->Layout(engine::Screen::width(), engine::Screen::height());
        // The limits are read after the layout pass and in canvas units, the same units as the
        // boxes; the window's pixel size may be a different number. Half a unit of slack absorbs
        // rounding.
        const float width = view->canvas->size().x;
        const float height = view->canvas->size().y;
        const auto boxes = elements();
        for (size_t i = 0; i < boxes.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << when << ", element " << i);
            EXPECT_GE(boxes[i].x0, -0.5f);
            EXPECT_LE(boxes[i].x1, width + 0.5f);
            EXPECT_GE(boxes[i].y0, -0.5f);
            EXPECT_LE(boxes[i].y1, height + 0.5f);
        }
        // The stars stand on the bar, in order, the last at its right end at most.
        const Box bar = CanvasBox(view->progressFill->transform());
        for (int s = 0; s < 3; ++s) {
            const Box star = CanvasBox(view->starsRect[s]);
            // The star's centre is compared, not its edges, so half of a star may stick out past
            // the end of the bar. The right limit has a few units more slack than the left one.
            const float x = 0.5f * (star.x0 + star.x1);
            EXPECT_GE(x, bar.x0 - 0.5f) << when << ", star " << s;
            EXPECT_LE(x, bar.x1 + 8.5f) << when << ", star " << s;
        }
        // The pause button and the score row do not overlap.
        const Box pause = CanvasBox(gm.pauseButton->transform());
        const Box score = CanvasBox(view->scoreText->transform());
        // This one comparison is enough because the button is expected to stand to the left of the
        // score.
        EXPECT_LE(pause.x1, score.x0 + 0.5f) << when;
    };
    expectInside("at the start");
    // Taken after the first expectInside, whose layout pass has given the elements their real
    // boxes.
    const auto before = elements();

    struct Size {
        int w, h;
        const char* name;
    };
    for (const Size& size :
         {Size{1080, 1920, "9:16"}, Size{540, 1230, "9:20.5"}, Size{1440, 3200, "1440 x 3200"}}) {
        engine::Screen::SetSize(size.w, size.h);
        // SetSize only changes the screen's numbers; about six frames let the view notice and move
        // its elements before they are measured.
        Seconds(0.1f);
        expectInside(size.name);
    }
    // Going back to the first size shows that the layout is worked out from the current size
    // alone: an element shifted a little by each resize would end up away from where it began.
    engine::Screen::SetSize(540, 1170);
    Seconds(0.1f);
    expectInside("back at the start size");
    const auto after = elements();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(before[i].x0, after[i].x0, 0.5f) << "element " << i;
        EXPECT_NEAR(before[i].x1, after[i].x1, 0.5f) << "element " << i;
    }
}

TEST_F(DressedBoard, FloatingTextsAtOnePointStackApartInsideTheBand) {
    GameManager& gm = Load(12);
    Seconds(3.0f);
    boardview::BoardView* view = boardview::BoardView::instance;
    ASSERT_NE(view, nullptr);
    InGameTextManager* texts = view->texts;
    ASSERT_NE(texts, nullptr);
    // Near the top of the board, where a stack would run under the top bar.
    const engine::Vector3 at = gm.mainCamera->ScreenToWorldPoint(
        engine::Vector3(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.8f, 0.0f));
    // Asks for as many points labels as the pool holds, all at one point. Each request must be
    // accepted, so none may be turned down for lack of room in the stack.
    for (int i = 0; i < InGameTextManager::kPointsLabels; ++i)
        EXPECT_TRUE(texts->ShowPoints(at, 70));
    EXPECT_TRUE(texts->ShowCombo(at, "Chain x4"));
    EXPECT_TRUE(texts->ShowPraise(at, "Well played!"));
    EXPECT_TRUE(texts->ShowBonus(at, "Mega fireball!"));
    // Long enough for the labels to be placed and short enough that all of them are still up,
    // which the loop below asserts.
    Seconds(0.3f);
    for (engine::Canvas* c : engine::Canvas::All())
        c->Layout(engine::Screen::width(), engine::Screen::height());
    std::vector<InGameText*> labels(texts->pointsTexts.begin(), texts->pointsTexts.end());
    labels.insert(labels.end(), {texts->comboText, texts->praiseText, texts->bonusText});
    std::vector<Box> boxes;
    for (InGameText* l : labels) {
        ASSERT_TRUE(l->showing);
        const Box b = CanvasBox(l->rect);
        // The centre comes from the drawn corners but the height from sizeDelta, so a label caught
        // in the middle of its pop-in is still measured with its full height.
        const float cy = 0.5f * (b.y0 + b.y1);
        const float half = 0.5f * l->rect->sizeDelta.y;
        boxes.push_back({b.x0, cy - half, b.x1, cy + half});  // unscaled height
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(labels[i]->current);
        EXPECT_GE(boxes[i].y0, texts->minCanvasY - 0.5f);
        EXPECT_LE(boxes[i].y1, texts->maxCanvasY + 0.5f);
        // Compares each pair once. Two labels are apart when the bottom of one is at or above the
        // top of the other, less half a unit: 0 to 40 and 40 to 80 pass, 0 to 40 and 30 to 70
        // fail.
        for (size_t j = 0; j < i; ++j)
            EXPECT_TRUE(boxes[i].y0 >= boxes[j].y1 - 0.5f || boxes[j].y0 >= boxes[i].y1 - 0.5f)
                << "overlaps " << labels[j]->current;
    }
}

// A label asked for at the very edge of the board stays whole on screen through its pop-in,
// when it is drawn larger than its size: its text's drawn width is inside the canvas.
TEST_F(DressedBoard, FloatingTextsAtTheScreensEdgesStayWholeWhilePoppingIn) {
    GameManager& gm = Load(20);
    Seconds(1.0f);
    // The canvas needs a size before the first label is asked for, because the label's place is
    // limited by the canvas width.
    for (engine::Canvas* c : engine::Canvas::All())
        c->Layout(engine::Screen::width(), engine::Screen::height());
    InGameTextManager* texts = boardview::BoardView::instance->texts;
    ASSERT_NE(texts, nullptr);
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    // Pairs a request with the label it is expected to appear in. The functions hold texts by
    // reference, so the cases may not outlive this test body.
    struct Case {
        const char* what;
        float screenX;
        std::function<bool(engine::Vector3)> show;
        InGameText* label;
    };
    const Case cases[] = {
        {"combo, left edge", 0.0f,
         [&](engine::Vector3 at) { return texts->ShowCombo(at, "Combo x1"); }, texts->comboText},
        {"combo, right edge", w,
         [&](engine::Vector3 at) { return texts->ShowCombo(at, "Chain x12"); }, texts->comboText},
        {"bonus, left edge", 0.0f,
         [&](engine::Vector3 at) { return texts->ShowBonus(at, "Mega fireball!"); },
         texts->bonusText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both combo cases use the same label, so the wait also makes sure that the second one
        // starts its pop-in from the beginning.
        Seconds(2.0f);  // the last one has gone
        const engine::Vector3 at =
            gm.mainCamera->ScreenToWorldPoint(engine::Vector3(c.screenX, h * 0.5f, 0.0f));
        ASSERT_TRUE(c.show(at));
        const float canvasW = texts->canvas->size().x;
        // Forty frames are about two thirds of a second. The position is checked on each of them,
        // since the scale changes during the pop-in and a label that fits at the end could still
        // be cut off on the way.
        for (int frame = 0; frame < 40; ++frame) {
            Seconds(1.0f / 60.0f);
            // The drawn width is the text's own width times the current scale: a text 200 wide at
            // scale 1.2 covers 240, so its centre must stay at least 120 from either side.
            const float textW = c.label->text->main->preferredWidth() * c.label->scale;
            const float x = c.label->rect->anchoredPosition.x;
            EXPECT_GE(x - textW * 0.5f, -0.5f) << "frame " << frame << ", scale " << c.label->scale;
            EXPECT_LE(x + textW * 0.5f, canvasW + 0.5f) << "frame " << frame;
        }
    }
}

// Runs a piece of the board's work inside a frame's Update, as a shot landing would.
struct DuringUpdate : engine::Behaviour {
    std::function<void()> work;
    void Update() override {
        // The exchange empties work before the call, so a job runs once only, and a new job set
        // from inside the running one is kept for the next frame.
        if (work) std::exchange(work, nullptr)();
    }
};

// Makes three plain balls in a row one colour, between balls of other colours, and returns the
// middle one (null if the chain has no such place).
Ball* ThreeInARow(GameManager& gm) {
    if (gm.ballsOnPath.empty()) return nullptr;
    std::vector<Ball*>& chain = gm.ballsOnPath[0];
    // Both balls two places away must exist, so a chain of five offers just one middle, index 2.
    // Adding to at instead of subtracting from size() keeps short and empty chains from wrapping
    // round.
    for (size_t at = 2; at + 2 < chain.size(); ++at) {
        // The outer balls must differ from the middle one, or the run would be longer than three
        // and score more than the caller expects. Colours 1 2 3 4 5 become 1 3 3 3 5.
        const int colour = chain[at]->color;
        if (chain[at - 1]->type != BallType::Normal || chain[at]->type != BallType::Normal ||
            chain[at + 1]->type != BallType::Normal || chain[at - 2]->color == colour ||
            chain[at + 2]->color == colour)
            continue;
        chain[at - 1]->SetColor(colour);
        chain[at + 1]->SetColor(colour);
        return chain[at];
    }
    return nullptr;
}

// The floating texts come from what the step told, each moment once: a shot's match shows one
// points label and no count; a closure's match shows the combo count once, never again later.
TEST_F(DressedBoard, AMatchShowsItsPointsOnceAndAClosureItsComboCountOnce) {
    GameManager& gm = Load(20);
    Seconds(8.0f);
    boardview::BoardView* view = boardview::BoardView::instance;
    ASSERT_NE(view, nullptr);
    InGameTextManager* texts = view->texts;
    ASSERT_NE(texts, nullptr);
    const ScoreManager& sm = *gm.scoreManager;
    // Sorted, because which pooled label takes which request is no concern of this test; the
    // expected list is sorted in the same way.
    auto showingPoints = [&] {
        std::vector<std::string> out;
        for (InGameText* l : texts->pointsTexts)
            if (l->showing) out.push_back(l->current);
        std::sort(out.begin(), out.end());
        return out;
    };
    // The counts below assume a clean start: a label left from the roll-in would be taken for one
    // of the matches.
    ASSERT_TRUE(showingPoints().empty());
    ASSERT_FALSE(texts->comboText->showing);
    auto* inject = engine::GameObject::Create("Inject")->AddComponent<DuringUpdate>();

    struct Step {
        bool fromShot;
        int gained;  // points of a three-ball match at this step
        bool comboShown;
    };
    // A shot's match is expected to add the chain points and a closure's match the combo points.
    // With 10 per ball and 20 per chain, the first step would gain 3 * 10 + 20 = 50 and show
    // "+50".
    const Step steps[] = {
        {true, 3 * sm.pointsPerBall + sm.pointsPerChain, false},
        {false, 3 * sm.pointsPerBall + sm.pointsPerCombo, true},
    };
    // Grows over both steps: the second match follows about a fifth of a second after the first,
    // whose label is still up by then.
    std::vector<std::string> expected;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.fromShot ? "a shot's match" : "a closure's match");
        Ball* middle = ThreeInARow(gm);
        ASSERT_NE(middle, nullptr) << "three plain balls in a row";
        const int scoreBefore = sm.score;
        // middle and st are captured by reference, which holds because the job runs in the very
        // next frame, inside this pass of the loop.
        inject->work = [&] { gm.CheckMatchFrom(middle, st.fromShot); };
        engine::Engine::Frame(1.0f / 60.0f);
        // Checked straight after the one frame and for an exact sum, so a second match set off by
        // the first, or points counted twice, would show here.
        ASSERT_EQ(sm.score, scoreBefore + st.gained) << "one match, nothing else";
        expected.push_back("+" + std::to_string(st.gained));
        std::sort(expected.begin(), expected.end());
        Seconds(0.2f);
        EXPECT_EQ(showingPoints(), expected);
        EXPECT_EQ(texts->comboText->showing, st.comboShown);
        if (st.comboShown) {
            const std::string& combo = texts->comboText->current;
            // Only the count at the end is compared; the words before it are left open. The label
            // must hold at least three characters, or substr throws.
            EXPECT_EQ(combo.substr(combo.size() - 3), " x1") << combo;
        }
        EXPECT_EQ(texts->requestsDropped, 0) << "no moment is shown twice";
    }
    Seconds(2.0f);
    EXPECT_TRUE(showingPoints().empty()) << "the labels go and do not come back";
    EXPECT_FALSE(texts->comboText->showing);
    EXPECT_EQ(texts->requestsDropped, 0);
}

// The star markers sit at their thresholds' share of the bar, except that close thresholds
// (a level's own multipliers can put the second and third star near each other) keep a marker's
// width apart, the earlier ones giving way.
TEST(StarMarkers, ProportionalToTheThresholdsWithAMinimumGap) {
    struct Case {
        const char* name;
        std::array<int32_t, 3> thresholds;
        int32_t maxScore;
        float width;
        std::array<float, 3> expected;
    };
    // With a gap of 50, the second case moves the marker at 330 back to 300 because the third
    // stands at 350; in the third case the first marker then gives way to 250. In the last case
    // the plain shares are 90, 96 and 105 on a bar of 120, too short for two gaps: the markers are
    // expected at 25, 75 and the bar's end, where the last gap shrinks to 45.
    const Case cases[] = {
        {"far apart: exactly proportional", {100, 250, 350}, 385, 385, {100, 250, 350}},
        {"second close to third", {100, 330, 350}, 385, 385, {100, 300, 350}},
        {"all three close", {300, 320, 350}, 385, 385, {250, 300, 350}},
        {"a bar too short for the gaps", {30, 32, 35}, 40, 120, {25, 75, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<float, 3> x =
            boardview::StarMarkerPositions(c.thresholds, c.maxScore, c.width, 50);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(x[i], c.expected[i], 0.01f) << "star " << i + 1;
    }
}

}  // namespace
}  // namespace pellix
