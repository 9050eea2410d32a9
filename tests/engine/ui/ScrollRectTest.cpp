// Scroll lists: dragging, coasting, the edges, a drag taking the touch from a button, and the
// clip rectangle the mask gives the renderer.
#include <gtest/gtest.h>

#include "engine/input/ScriptedInputBackend.h"
#include "engine/render/RenderFixture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIFactory.h"

namespace pellix::engine::testing {
namespace {

// A 400 × 400 screen, one canvas unit a pixel; a 200 × 200 list in the middle whose content is
// `contentHeight` tall and pinned to its top.
class ScrollTest : public RenderFixture {
protected:
    void Build(float contentHeight) {
        Screen::SetSize(400, 400);
        Canvas* c = CreateCanvas("C", 400);
        view = CreateRect("List", c->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
        view->gameObject()->AddComponent<Image>()->color = Color(0, 0, 0, 0);
        view->gameObject()->AddComponent<RectMask>();
        content =
            CreateRect("Content", view, {0, 1}, {1, 1}, {0, 0}, {0, contentHeight}, {0.5f, 1});
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->content = content;
    }
    void Run(int frames) {
        Input::SetBackend(&script);
        for (int i = 0; i < frames; ++i)
            Engine::Frame(1.0f / 60);
        Input::SetBackend(nullptr);
    }
    ScriptedInputBackend script;
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(ScrollTest, ADragMovesTheContentWithTheFingerThenItCoastsToAStop) {
    Build(600);
    EXPECT_FLOAT_EQ(scroll->maxScrollOffset().y, 400);
    // Up by 100 pixels over 5 frames, released at frame 8.
    script.Drag(2, {200, 150}, {200, 250}, 5);
    Run(7);
    EXPECT_TRUE(scroll->dragging());
    EXPECT_NEAR(scroll->scrollOffset().y, 100, 1e-3f);
    Run(1);  // the release
    EXPECT_FALSE(scroll->dragging());
    const float released = scroll->scrollOffset().y;
    EXPECT_GT(scroll->velocity.y, 0);
    Run(240);
    EXPECT_GT(scroll->scrollOffset().y, released);  // it coasted on
    EXPECT_LE(scroll->scrollOffset().y, 400);
    EXPECT_EQ(scroll->velocity.y, 0);  // and came to rest
    const float rest = scroll->scrollOffset().y;
    Run(30);
    EXPECT_EQ(scroll->scrollOffset().y, rest);
}

TEST_F(ScrollTest, TheContentNeverLeavesTheEdges) {
    struct Case {
        const char* what;
        float contentHeight;
        Vector2 from, to;
        float offset;  // where it ends up
    };
    const Case cases[] = {
        {"pulled down at the top", 600, {200, 250}, {200, 100}, 0},
        {"flung far past the bottom", 600, {200, 110}, {200, 390}, 400},
        {"shorter than the list", 120, {200, 150}, {200, 300}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Engine::Reset();
        script.Clear();
        Build(k.contentHeight);
        script.Drag(2, k.from, k.to, 3);
        Run(200);
        EXPECT_NEAR(scroll->scrollOffset().y, k.offset, 1e-3f);
        EXPECT_EQ(scroll->velocity.y, 0);
    }
    // Moving it by hand obeys the same edges.
    scroll->ScrollTo({0, -50});
    EXPECT_NEAR(scroll->scrollOffset().y, 0, 1e-3f);
}

TEST_F(ScrollTest, ADragTakesTheTouchFromTheButtonItBeganOnATapStillClicks) {
    Build(600);
    Button* row = CreateButton("Row", content, nullptr, "", {0, -40}, {180, 60});
    static_cast<RectTransform*>(row->transform())->anchorMin = {0.5f, 1};
    static_cast<RectTransform*>(row->transform())->anchorMax = {0.5f, 1};
    int clicks = 0;
    row->onClick = [&] { ++clicks; };
    // The row's centre is 40 below the list's top edge (screen y 300): y 260 on screen.
    script.Tap(2, {200, 260});
    // Down on the row, a drag of 30 pixels, up where the row now is: no click.
    script.TouchDown(5, {200, 260}).TouchMove(6, {200, 275}).TouchMove(7, {200, 290});
    script.TouchUp(8, {200, 290});
    Run(8);
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(scroll->scrollOffset().y, 30, 1e-3f);  // it coasts from the next frame on
    EXPECT_FALSE(row->isPressed());
}

TEST_F(ScrollTest, ATouchOutsideTheListOrOnAPopupOverItDoesNotScroll) {
    Build(600);
    // Over the list, a full-screen layer of a later canvas takes touches.
    Canvas* over = CreateCanvas("Popup", 400, 10);
    CreateStretched("Backdrop", over->transform())->gameObject()->AddComponent<Image>();
    script.Drag(2, {200, 150}, {200, 250}, 3);
    Run(10);
    EXPECT_EQ(scroll->scrollOffset().y, 0);
    Destroy(over->gameObject());
    script.Clear();
    // Beside the list.
    script.Drag(20, {20, 150}, {20, 250}, 3);
    Run(20);
    EXPECT_EQ(scroll->scrollOffset().y, 0);
}

TEST_F(ScrollTest, TheMaskGivesTheRendererItsRectangleAndTurnsClippingOffAfter) {
    MakeTarget(400, 400);
    Build(600);
    Image* row = CreateImage("Row", content, nullptr, {0, -50}, {180, 100}, Color(0, 1, 0, 1));
    row->rectTransform()->anchorMin = row->rectTransform()->anchorMax = {0.5f, 1};
    content->anchoredPosition = {0, 80};  // scrolled: the row is cut at the list's top
    Draw();
    // The list spans pixels 100-300 both ways, y down from the top.
    const std::vector<Renderer::ClipRect>& clips = renderer->ClipsThisFrame();
    ASSERT_GE(clips.size(), 2u);
    EXPECT_EQ(clips.front(), (Renderer::ClipRect{100, 100, 200, 200}));
    EXPECT_EQ(clips.back(), Renderer::ClipRect{});
    EXPECT_EQ(renderer->Clip(), Renderer::ClipRect{});
    EXPECT_EQ(At(200, 110).g, 255);  // the row's visible part
    EXPECT_EQ(At(200, 95).g, 0);     // scrolled out above the list: cut
}

}  // namespace
}  // namespace pellix::engine::testing
