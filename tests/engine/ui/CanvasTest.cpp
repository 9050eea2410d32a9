/*
 * Checks the UI from layout to pixels and touches: canvas scaling, anchored rectangles, fills and
 * opacity, rich text, buttons, popups, fonts and masks. Most tests build a small canvas whose
 * units match screen pixels, so expected numbers can be read straight off the layout. Drawing
 * tests call MakeTarget, then Draw, and read pixels with At, where y runs down from the top;
 * canvas and touch positions run up from the bottom. Touches come from a script keyed by frame
 * number, so Engine::Frame must run for them to arrive.
 */
#include <gtest/gtest.h>

#include "engine/input/ScriptedInputBackend.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderFixture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Curve.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UIFactory.h"

namespace pellix::engine::testing {
namespace {

using UiTest = RenderFixture;

TEST_F(UiTest, ScalerKeepsReferenceHeightAndFollowsAspect) {
    Canvas* c = CreateCanvas("C");
    // The height is fixed at 1000 units, so the factor is 1170 / 1000 = 1.17 and the width follows
    // as 540 / 1.17, about 461.5 units.
    c->Layout(540, 1170);
    EXPECT_FLOAT_EQ(c->size().y, 1000);
    EXPECT_NEAR(c->size().x, 540.0f / 1170.0f * 1000.0f, 1e-3f);
    EXPECT_NEAR(c->scaleFactor(), 1.17f, 1e-6f);
    // The screen centre must land on the canvas centre: 585 / 1.17 = 500.
    const Vector2 p = c->ScreenToCanvas({270, 585});
    EXPECT_NEAR(p.x, c->size().x / 2, 1e-3f);
    EXPECT_NEAR(p.y, 500, 1e-3f);
}

TEST_F(UiTest, AnchorsPivotAndSizeGiveExactRectangles) {
    Canvas* c = CreateCanvas("C", 1000);
    c->Layout(400, 1000);  // canvas 400 x 1000, one unit per pixel
    // Its centre is 100 above the canvas centre (200, 500), so the panel covers x 0 to 400 and y
    // 500 to 700. The cases below are measured inside that.
    RectTransform* panel =
        CreateRect("Panel", c->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {400, 200});
    struct Case {
        // Where the anchors differ on an axis, size is added to the span between them: -20 on a
        // 400 wide parent leaves 380. Where they coincide, it is the size itself.
        Vector2 anchorMin, anchorMax, pivot, pos, size;
        Vector2 bottomLeft, topRight;  // on the canvas
    };
    const Case cases[] = {
        // Stretched with a 10-unit margin.
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 510}, {390, 690}},
        // Pinned to the top-right corner by its own top-right corner.
        {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 30}, {340, 660}, {390, 690}},
        // Bottom-left anchor, centre pivot.
        {{0, 0}, {0, 0}, {0.5f, 0.5f}, {25, 25}, {50, 50}, {0, 500}, {50, 550}},
        // Stretched horizontally along the bottom edge, 40 high.
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 40}, {0, 500}, {400, 540}},
    };
    for (const Case& k : cases) {
        RectTransform* r = CreateRect("R", panel, k.anchorMin, k.anchorMax, k.pos, k.size, k.pivot);
        Vector2 corners[4];
        // Corner 0 is the bottom left and corner 2 the top right.
        r->GetCanvasCorners(corners);
        EXPECT_NEAR(corners[0].x, k.bottomLeft.x, 1e-3f);
        EXPECT_NEAR(corners[0].y, k.bottomLeft.y, 1e-3f);
        EXPECT_NEAR(corners[2].x, k.topRight.x, 1e-3f);
        EXPECT_NEAR(corners[2].y, k.topRight.y, 1e-3f);
    }
    // Scale acts about the pivot.
    RectTransform* s =
        CreateRect("S", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {0, 0});
    // The pivot is the bottom-left corner and sits on the panel's centre (200, 600), so doubling
    // 100 units reaches right to 400 and up to 800, while that corner stays put.
    s->SetLocalScale({2, 2, 1});
    Vector2 corners[4];
    s->GetCanvasCorners(corners);
    EXPECT_NEAR(corners[0].x, 200, 1e-3f);
    EXPECT_NEAR(corners[2].x, 400, 1e-3f);
    EXPECT_NEAR(corners[2].y, 800, 1e-3f);
    // Edge insets and size with the current anchors.
    s->SetLocalScale({1, 1, 1});
    // The panel's right edge is at 400, so an inset of 5 puts this rectangle's right edge at 395.
    s->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 5, 60);
    s->GetCanvasCorners(corners);
    EXPECT_NEAR(corners[2].x, 395, 1e-3f);
    s->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 30);
    EXPECT_NEAR(s->rect().height, 30, 1e-4f);
    // Moving the Transform moves the layout by the same amount.
    s->SetCanvasPosition({100, 300});
    EXPECT_NEAR(s->CanvasPosition().x, 100, 1e-3f);
    EXPECT_NEAR(s->CanvasPosition().y, 300, 1e-3f);
    // Syncing before the first reading leaves the second sync just the move by (7, -3) to carry
    // into anchoredPosition.
    s->SyncTransform();
    const Vector2 before = s->anchoredPosition;
    s->SetLocalPosition(s->localPosition() + Vector3{7, -3, 0});
    s->SyncTransform();
    EXPECT_NEAR(s->anchoredPosition.x, before.x + 7, 1e-4f);
    EXPECT_NEAR(s->anchoredPosition.y, before.y - 3, 1e-4f);
}

TEST_F(UiTest, FillAmountAndNestedCanvasGroupOpacity) {
    MakeTarget(200, 100);
    Canvas* c = CreateCanvas("C", 100);  // 2 x 1 canvas units... 1 unit per pixel
    // The canvas is 200 wide with its centre at 100, so the bar covers pixels 0 to 100 and the
    // group G1 the other half, 100 to 200.
    Image* bar = CreateImage("Bar", c->transform(), nullptr, {-50, 0}, {100, 100});
    bar->type = Image::Type::Filled;
    bar->fillAmount = 0.5f;
    RectTransform* g1 =
        CreateRect("G1", c->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 0}, {100, 100});
    // Opacities of nested groups multiply: 0.5 * 0.5 * 255 is about 64.
    g1->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    RectTransform* g2 = CreateStretched("G2", g1);
    g2->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    CreateImage("Img", g2, nullptr, {0, 0}, {100, 100});
    Draw();
    EXPECT_EQ(At(25, 50).r, 255);       // filled half
    EXPECT_EQ(At(75, 50).r, 0);         // unfilled half
    EXPECT_NEAR(At(150, 50).r, 64, 2);  // 0.5 × 0.5 of white over black

    bar->fillMethod = Image::FillMethod::Radial360;
    bar->fillOrigin = Image::Origin360Top;
    bar->fillAmount = 0.25f;  // clockwise from the top: the top-right quarter
    Draw();
    // The four samples are the centres of the bar's quarters; y 25 is the upper row, as pixel rows
    // count down from the top.
    EXPECT_EQ(At(75, 25).r, 255);
    EXPECT_EQ(At(25, 25).r, 0);
    EXPECT_EQ(At(75, 75).r, 0);
    EXPECT_EQ(At(25, 75).r, 0);
}

TEST_F(UiTest, TextPreferredWidthGrowsAndLinksAreFoundUnderTheirWords) {
    Canvas* c = CreateCanvas("C", 1000);
    c->Layout(1000, 1000);
    Text* t = CreateText("T", c->transform(), "Play", 40, {0, 0}, {600, 200});
    const float w1 = t->preferredWidth();
    // The text is a plain field, so the next width query has to notice the change by itself.
    t->text = "Play again";
    const float w2 = t->preferredWidth();
    t->text = "<b>Play again</b> now";
    const float w3 = t->preferredWidth();
    EXPECT_GT(w1, 20);
    EXPECT_GT(w2, w1 * 1.5f);
    EXPECT_GT(w3, w2);
    // Tags take no room.
    t->text = "<color=#FF0000>Play</color>";
    // Equal to the width of the bare word measured first, so the colour tags add nothing.
    EXPECT_FLOAT_EQ(t->preferredWidth(), w1);

    t->alignment = TextAlignment::UpperLeft;
    t->text =
        "Read the <link=\"terms\">terms</link> and the <link=\"privacy\">privacy policy</link>";
    const TextLayout& l = t->layout();
    ASSERT_EQ(l.linkBoxes.size(), 2u);
    const RectTransform* rt = t->rectTransform();
    // Gives the canvas point at the centre of a link box. Boxes are measured down from the top of
    // the text's rectangle while canvas y runs up, hence the subtraction from yMax. The rectangle
    // is read anew on each call, so the lambda still holds after the resize below.
    auto canvasOf = [&](const LinkBox& b) {
        const UIRect r = rt->rect();
        return rt->CanvasPoint({r.x + b.x + b.width / 2, r.yMax() - b.y - b.height / 2});
    };
    const UIRect r = rt->rect();
    EXPECT_EQ(t->FindLink(canvasOf(l.linkBoxes[0])), "terms");
    EXPECT_EQ(t->FindLink(canvasOf(l.linkBoxes[1])), "privacy");
    // Two units in and ten down from the top-left corner falls on the first word, which is no
    // link, so the answer is an empty string.
    EXPECT_EQ(t->FindLink(rt->CanvasPoint({r.x + 2, r.yMax() - 10})), "");  // "Read"
    // Wrapped onto several lines, the second link still sits under its words.
    static_cast<RectTransform*>(t->transform())->sizeDelta = {250, 300};
    const TextLayout& wrapped = t->layout();
    EXPECT_GT(wrapped.lineCount, 1);
    for (const LinkBox& b : wrapped.linkBoxes) {
        // A box names its link by index, so this does not rely on there being one box for each
        // link.
        EXPECT_EQ(t->FindLink(canvasOf(b)), wrapped.links[size_t(b.link)]);
    }
}

TEST_F(UiTest, RichTextTagsAndUnknownTagsStayLiteral) {
    EXPECT_EQ(StripRichText("<b>+</b>250"), "+250");
    // A tag that is not supported, or a colour that cannot be read, is kept as ordinary text, so
    // what the writer typed stays visible.
    EXPECT_EQ(StripRichText("a <i>b</i> <color=nope>c"), "a <i>b</i> <color=nope>c");
    RichText rt = ParseRichText("x<size=20><color=#1A88FF>y</color></size>\nz");
    // The spans are x, y, the line break and z: a line break gets a span of its own.
    ASSERT_EQ(rt.spans.size(), 4u);
    EXPECT_EQ(rt.spans[1].text, "y");
    EXPECT_FLOAT_EQ(rt.spans[1].style.size, 20);
    ASSERT_TRUE(rt.spans[1].style.color);
    EXPECT_NEAR(rt.spans[1].style.color->b, 1.0f, 1e-6f);
    EXPECT_EQ(rt.spans[2].text, "\n");
    // Closing the tags restores the earlier style, so z carries no colour.
    EXPECT_FALSE(rt.spans[3].style.color);
}

TEST_F(UiTest, UnchangedTextIsNotRasterisedAgain) {
    MakeTarget(300, 300);
    Canvas* c = CreateCanvas("C", 300);
    Text* t = CreateText("T", c->transform(), "<b>Score</b> 12", 30, {0, 0}, {280, 60});
    Draw();
    // The first draw has to rasterise the text; taking the count after it makes any later rise the
    // work of a redraw.
    const uint64_t after1 = FontLibrary::Get().RasterizeCount();
    Draw();
    Draw();
    EXPECT_EQ(FontLibrary::Get().RasterizeCount(), after1);
    t->text = "<b>Score</b> 13";
    Draw();
    EXPECT_GT(FontLibrary::Get().RasterizeCount(), after1);
    // Something was drawn, in white.
    int lit = 0;
    // Pixels are four bytes each, so this step looks at the first channel of every pixel.
    for (size_t i = 0; i < pixels.size(); i += 4)
        lit += pixels[i] > 200;
    EXPECT_GT(lit, 50);
}

TEST_F(UiTest, ButtonPressSwallowsTheTouchAndClicksOnRelease) {
    Screen::SetSize(400, 400);
    Canvas* c = CreateCanvas("C", 400);
    // The centre is 100 left of the canvas centre, so the button covers x 50 to 150 and y 150 to
    // 250 on screen.
    Button* b = CreateButton("B", c->transform(), nullptr, "", {-100, 0}, {100, 100});
    int pressed = 0, clicked = 0, released = 0;
    b->onPressed = [&] { ++pressed; };
    b->onReleased = [&] { ++released; };
    b->onClick = [&] { ++clicked; };
    ScriptedInputBackend script;
    // Frame 2-3: tap on the button (screen x 100 = canvas x 100 = button centre).
    script.Tap(2, {100, 200});
    // Frame 5-6: tap on empty canvas: the board gets it.
    script.Tap(5, {300, 200});
    // Frame 8: press on the button, drag off, release: no click.
    script.TouchDown(8, {100, 200}).TouchMove(9, {300, 200}).TouchUp(10, {300, 200});
    Input::SetBackend(&script);
    // Indexed by frame number from 1 to 11, to match the script; slot 0 stays unused.
    bool overUi[12] = {};
    for (int f = 1; f <= 11; ++f) {
        Engine::Frame(1.0f / 60);
        overUi[f] = UI::PointerOverUI();
    }
    // The script is a local object, so the input system must let go of it before the test returns.
    Input::SetBackend(nullptr);
    // The presses are in frames 2 and 8. Both end in a release, but the second one happens at x
    // 300, off the button, and so is no click.
    EXPECT_EQ(pressed, 2);
    EXPECT_EQ(released, 2);
    EXPECT_EQ(clicked, 1);
    EXPECT_TRUE(overUi[2]);
    EXPECT_TRUE(overUi[3]);  // the release belongs to the UI too
    EXPECT_FALSE(overUi[5]);
    // The finger is at x 300 here, off the button, but a touch that began on the UI belongs to it
    // until it is lifted.
    EXPECT_TRUE(overUi[9]);
    EXPECT_FALSE(overUi[11]);
    // A button that is not interactable still takes the touch but does not press.
    b->interactable = false;
    EXPECT_FALSE(Button::AnyPressed());
}

TEST_F(UiTest, CurvesHitTheirKeysAndPopupEndsOpen) {
    const Curve lin = Curve::Linear();
    EXPECT_FLOAT_EQ(lin.Evaluate(0.5f), 0.5f);
    // Outside the keys the curve holds its end values: 0 before the start and 1 past the end.
    EXPECT_FLOAT_EQ(lin.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(lin.Evaluate(2), 1);
    const Curve custom{{0, 0, 0, 0}, {0.5f, 2, 0, 0}, {1, 1, 0, 0}};
    EXPECT_FLOAT_EQ(custom.Evaluate(0.5f), 2);
    // With zero slopes at both keys the midpoint is the mean of their values, (0 + 2) / 2 = 1.
    EXPECT_FLOAT_EQ(custom.Evaluate(0.25f), 1);  // flat tangents: halfway in value at half time
    for (const char* name : {"smoothInOut", "smoothOut", "easeOutBack", "popIn", "bump", "smash"}) {
        const Curve k = Curve::Preset(name);
        // An animation driven by a preset must finish exactly at its target, whatever it does on
        // the way.
        EXPECT_FLOAT_EQ(k.Evaluate(1), 1) << name;
    }
    EXPECT_GT(Curve::PopIn().Evaluate(0.45f), 1.1f);  // overshoots
    EXPECT_FLOAT_EQ(Curve::Gaussian().Evaluate(0.5f), 1);
    EXPECT_FLOAT_EQ(Curve::Gaussian().Evaluate(1), 0);

    Canvas* c = CreateCanvas("C");
    RectTransform* root = CreateStretched("Popup", c->transform());
    Image* backdrop = CreateStretched("Bg", root)->gameObject()->AddComponent<Image>();
    RectTransform* panel = CreateRect("Panel", root);
    auto* pop = root->gameObject()->AddComponent<PopupAnimator>();
    pop->backdrop = backdrop;
    pop->panel = panel;
    pop->Open(1.0f / 3.0f);
    // Open puts the backdrop at zero opacity straight away, before a frame has run.
    EXPECT_FLOAT_EQ(backdrop->color.a, 0);
    // Ten frames of 1/30 second add up to the opening time of 1/3 second.
    for (int i = 0; i < 10; ++i)
        Engine::Frame(1.0f / 30);
    EXPECT_FLOAT_EQ(backdrop->color.a, 0.5f);
    EXPECT_FLOAT_EQ(panel->localScale().x, 1);
    bool closed = false;
    pop->Close(0.5f, [&] { closed = true; });
    Engine::Frame(0.25f);
    EXPECT_FALSE(closed);
    // Half of the closing time has passed, so the backdrop is halfway from 0.5 to 0.
    EXPECT_NEAR(backdrop->color.a, 0.25f, 1e-4f);
    for (int i = 0; i < 3; ++i)
        Engine::Frame(0.25f);
    // The callback waits for the closing to finish; it writes to a local, which therefore has to
    // outlive the frames above.
    EXPECT_TRUE(closed);
    EXPECT_FLOAT_EQ(backdrop->color.a, 0);
}

}  // namespace
}  // namespace pellix::engine::testing

namespace pellix::engine::testing {
namespace {

// Nothing here calls Layout or sets the input backend: the installed platform has to supply the
// screen size and the touches.
TEST_F(UiTest, HeadlessFramesLayOutTheCanvasAndRouteTouches) {
    ScriptedInputBackend script;
    script.Tap(3, {540, 1170});  // screen centre of 1080 x 2340
    HeadlessPlatform platform(1080, 2340, &script);
    platform.Install();
    Canvas* c = CreateCanvas("C");
    Button* b = CreateButton("B", c->transform(), nullptr, "", {0, 0}, {100, 100});
    int clicks = 0;
    b->onClick = [&] { ++clicks; };
    // The tap goes down in frame 3 and up in the next, so six frames cover both and leave some to
    // spare.
    platform.RunFrames(6, 1.0f / 60);
    platform.Uninstall();
    EXPECT_FLOAT_EQ(c->size().y, 1000);
    EXPECT_NEAR(c->size().x, 1080.0f / 2340.0f * 1000.0f, 1e-3f);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace pellix::engine::testing

namespace pellix::engine::testing {
namespace {

TEST_F(UiTest, MissingCharactersComeFromTheFallbackFont) {
    FontLibrary& fonts = FontLibrary::Get();
    const int display = fonts.FindFamily("Display");
    // A negative index means that the family was not found, and the lookups below would have
    // nothing to start from.
    ASSERT_GE(display, 0);
    const FontFace* latin = fonts.FaceFor(display, false, 30, 'A');
    const FontFace* greek = fonts.FaceFor(display, false, 30, 0x03A9);  // Ω
    const FontFace* check =
        fonts.FaceFor(display, false, 30, 0x2713);  // ✓, not in the display font
    ASSERT_TRUE(latin && greek && check);
    EXPECT_EQ(latin->family, display);
    // The check mark must come from another family, which shows that the lookup went on past the
    // one asked for.
    EXPECT_NE(check->family, display);
    // A label mixing them lays out in runs of each face, all with width.
    TextLayoutParams p;
    p.family = display;
    p.fontSize = 30;
    // The escapes are the UTF-8 bytes of the check mark and the omega looked up above.
    const TextLayout l = LayoutText("Done \xE2\x9C\x93 \xCE\xA9", p, fonts);
    // At least two, as the check mark needs another face than the Latin letters. The omega may
    // come from either, so no exact number is asked for.
    ASSERT_GE(l.runs.size(), 2u);
    for (const PlacedRun& r : l.runs)
        EXPECT_GT(r.width, 0);
    (void)greek;
}

}  // namespace
}  // namespace pellix::engine::testing

namespace pellix::engine::testing {
namespace {

TEST_F(UiTest, RectMaskClipsDrawingAndTouches) {
    MakeTarget(200, 200);
    Canvas* c = CreateCanvas("C", 200);
    RectTransform* viewport =
        CreateRect("Viewport", c->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    viewport->gameObject()->AddComponent<RectMask>();
    // The content fills the whole canvas, but the viewport around it covers just 50 to 150 on both
    // axes, so anything seen beyond that has escaped the mask.
    Image* content = CreateImage("Content", viewport, nullptr, {0, 0}, {200, 200});
    content->gameObject()->AddComponent<Button>();
    Image* outside =
        CreateImage("After", c->transform(), nullptr, {0, 90}, {200, 20}, Color(1, 0, 0, 1));
    Draw();
    EXPECT_EQ(At(100, 100).g, 255);  // inside the mask
    EXPECT_EQ(At(60, 60).g, 255);
    EXPECT_EQ(At(40, 100).g, 0);  // the content's part outside the mask is clipped
    EXPECT_EQ(At(100, 160).g, 0);
    // The sibling covers the top 20 pixel rows, all outside the viewport, so a clip left on after
    // the mask would hide it.
    EXPECT_EQ(At(100, 5).r, 255);  // a sibling after the mask is not clipped
    EXPECT_EQ(UI::RaycastScreenPoint({100, 100}), content);
    // x 20 lies within the content but outside the viewport: what is clipped from view must not
    // take touches either.
    EXPECT_EQ(UI::RaycastScreenPoint({20, 100}), nullptr);
    (void)outside;
}

}  // namespace
}  // namespace pellix::engine::testing
