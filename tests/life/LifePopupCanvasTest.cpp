// The life popup's layout on the real UI layer, headless: the widgets follow the popup, the
// buttons act, closing removes the canvas. A PNG is written for review.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "LifeFixture.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/Text.h"
#include "life/ui/LifePopupCanvas.h"

namespace pellix::testing {
namespace {

// Builds the life popup's widgets and checks them by object name, without a window.
// BuildLifePopupCanvas returns the LifePopup whose state the widgets show. Frames carry its
// countdown and pop-in into them, and Click sends a press back, which changes the record or
// removes the canvas. The size below serves the screen, the layout and the offscreen image, so all
// three agree.
constexpr int kWidth = 720, kHeight = 1280;

class LifePopupCanvasTest : public LifeTest {
protected:
    // The size is set before a test body runs, so a canvas built there finds it in force.
    void SetUp() override {
        LifeTest::SetUp();
        engine::Screen::SetSize(kWidth, kHeight);
    }
    static engine::GameObject* Find(const char* name) { return engine::GameObject::Find(name); }
    // Returns a marker when the object or its text is missing, so a wrong name fails with a
    // readable value instead of a null access.
    static std::string TextOf(const char* name) {
        engine::GameObject* go = Find(name);
        if (go == nullptr) return "<missing>";
        if (auto* st = go->GetComponent<engine::ShadowText>()) return st->main->text;
        if (auto* t = go->GetComponent<engine::Text>()) return t->text;
        return "<no text>";
    }
    // Skips quietly if the directory variable is unset or no offscreen renderer can be made.
    // Nothing is asserted here, so the tests do not depend on the picture.
    static void Snapshot(const std::string& name) {
        const char* dir = std::getenv("PELLIX_TEST_BINARY_DIR");
        if (!dir) return;
        engine::SceneRenderer::LayoutOnly(kWidth, kHeight);
        auto renderer = engine::Renderer::CreateOffscreen(kWidth, kHeight);
        if (!renderer) return;
        engine::SceneRenderer::RenderFrame(*renderer);
        std::filesystem::create_directories(std::string(dir) + "/screenshots");
        renderer->SavePng(std::string(dir) + "/screenshots/" + name + ".png");
    }
};

TEST_F(LifePopupCanvasTest, WidgetsFollowThePopupOnTheBoard) {
    clock.SetFollowFrames(true);
    Player(0, kInterval - 2);
    LifePopup* popup = BuildLifePopupCanvas();
    EXPECT_EQ(TextOf("Title"), "<b>Out of lives</b>");
    EXPECT_EQ(TextOf("Count"), "<b>0</b>");
    EXPECT_EQ(TextOf("Timer"), "0:02");
    EXPECT_EQ(TextOf("Price"), "<b>100</b>");

    engine::GameObject* panel = Find("Panel");
    ASSERT_NE(panel, nullptr);
    // No frame has run yet, so the pop-in is at its start. One second later it is past its half
    // second.
    EXPECT_FLOAT_EQ(panel->transform()->localScale().x, 0.0f);
    RunSeconds(1);
    EXPECT_FLOAT_EQ(panel->transform()->localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(Find("Backdrop")->GetComponent<engine::Image>()->color.a, 0.5f);
    EXPECT_EQ(TextOf("Timer"), "0:01");
    Snapshot("life_popup_board");

    RunSeconds(1);
    EXPECT_EQ(TextOf("Count"), "<b>1</b>");
    EXPECT_EQ(TextOf("Timer"), "20:00");
    EXPECT_EQ(popup->titleText, "Out of lives");  // the title is set when the popup opens
}

TEST_F(LifePopupCanvasTest, RefillButtonChargesAndCloseButtonRemovesTheCanvas) {
    PlayerData& p = Player(1, 60);
    BuildLifePopupCanvas();
    RunSeconds(1);
    Find("Refill")->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(p.lives, 5);
    EXPECT_EQ(p.coins, 400);
    EXPECT_EQ(reports, std::vector<std::string>{"Coin -100 Board RefillLife"});
    engine::Engine::Frame(0.25f);
    EXPECT_EQ(Find("LifePopup"), nullptr);
    EXPECT_EQ(LifePopup::instance, nullptr);

    // The refill left 5 lives. Lowering them shows that closing neither refills nor charges.
    p.lives = 2;
    BuildLifePopupCanvas();
    // Clicked before any frame has run, so the button has to work while the panel is still popping
    // in.
    Find("Close")->GetComponent<engine::Button>()->Click();
    engine::Engine::Frame(0.25f);
    EXPECT_EQ(Find("LifePopup"), nullptr);
    EXPECT_EQ(p.lives, 2);
    EXPECT_EQ(p.coins, 400);
}

TEST_F(LifePopupCanvasTest, OpenedFromTheHomeScreenHeart) {
    Player(3, 5 * kMinute);
    LifeMenu* menu = MakeLifeMenu();
    // Makes the menu build the full canvas. It has to be set before OpenLifePopup is called.
    menu->createLifePopup = [] { return BuildLifePopupCanvas(); };
    menu->Initialize();
    ASSERT_NE(menu->OpenLifePopup(), nullptr);
    EXPECT_EQ(TextOf("Title"), "<b>More lives</b>");
    // 5 of the 20 minutes have passed.
    EXPECT_EQ(TextOf("Timer"), "15:00");
    RunSeconds(1);
    EXPECT_EQ(TextOf("Timer"), "14:59");
    Snapshot("life_popup_menu");
}

}  // namespace
}  // namespace pellix::testing
