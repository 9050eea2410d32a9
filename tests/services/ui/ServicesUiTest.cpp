// The consent popup and the desktop advert overlay on the real UI layer, headless: frames run
// through the engine, touches come from a script, a PNG of each is written for review.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/loc/Localization.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "services/DesktopNativePlugin.h"
#include "services/MessageQueue.h"
#include "services/NimbrelManager.h"
#include "services/gdpr/GDPRConsent.h"
#include "services/gdpr/ui/GDPRManager.h"
#include "services/gdpr/ui/OpenHyperlinks.h"
#include "services/ui/DesktopAdOverlay.h"
#include "services/ui/NimbrelFrameLoop.h"

using namespace Nimbrel;
using namespace pellix::engine;

namespace {
constexpr int kWidth = 1280, kHeight = 720;
constexpr float kFrame = 1.0f / 60.0f;

// Runs the UI without a window. Engine, services, queue, preferences and input are all static, so
// they are reset on both sides of each test to keep one test's state from reaching the next.
class ServicesUi : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        NimbrelManager::Shutdown();
        MessageQueue::Reset();
        Preferences::Install(std::make_unique<MemoryPreferenceStore>());
        Screen::SetSize(kWidth, kHeight);
        // The backend is a member of the fixture, so TearDown has to set it back to null before
        // the fixture is destroyed.
        Input::SetBackend(&script);
    }
    void TearDown() override {
        // Runs for the consent tests as well, which never attach the loop, so Detach must accept
        // being called without an Attach.
        NimbrelFrameLoop::Detach();
        NimbrelManager::Shutdown();
        Engine::Reset();
        Input::SetBackend(nullptr);
        MessageQueue::Reset();
        Preferences::Reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Engine::Frame(kFrame);
            // Lays the UI out without drawing it. The link positions and text sizes read by the
            // tests come from this layout, so at least one frame must run before they are used.
            SceneRenderer::LayoutOnly(kWidth, kHeight);
        }
    }
    // Where a link of a label is on the screen (pixels, origin bottom-left).
    Vector2 LinkOnScreen(Text* text, int link) {
        const TextLayout& layout = text->layout();
        for (const LinkBox& box : layout.linkBoxes) {
            // A link broken over several lines can have several boxes; the first one found is
            // used.
            if (box.link != link) continue;
            const UIRect r = text->rectTransform()->rect();
            // Layout y runs down from the top of the label while rect y runs up, so the box's
            // middle is subtracted from yMax. With yMax 100, box.y 20 and height 10 the result is
            // 100 - 25 = 75.
            const Vector2 local{r.x + box.x + box.width * 0.5f,
                                r.yMax() - (box.y + box.height * 0.5f)};
            Canvas* canvas = text->GetComponentInParent<Canvas>();
            return canvas->CanvasToScreen(text->rectTransform()->CanvasPoint(local));
        }
        // The ASSERT macros need a void function, so the failure is recorded and a default point
        // returned.
        ADD_FAILURE() << "link " << link << " not laid out";
        return {};
    }
    // The middle of the label's first run, which is plain text.
    Vector2 PlainTextOnScreen(Text* text) {
        const PlacedRun& run = text->layout().runs.at(0);
        // A link index of -1 marks a run outside any link. The check guards against a text whose
        // first run is itself a link.
        EXPECT_EQ(run.style.link, -1);
        const UIRect r = text->rectTransform()->rect();
        const Vector2 local{r.x + run.x + run.width * 0.5f, r.yMax() - (run.y + run.height * 0.5f)};
        Canvas* canvas = text->GetComponentInParent<Canvas>();
        return canvas->CanvasToScreen(text->rectTransform()->CanvasPoint(local));
    }
    void Snapshot(const std::string& name) {
        const char* dir = std::getenv("PELLIX_TEST_BINARY_DIR");
        // Without the variable no offscreen renderer is created, so the tests can run where
        // nothing can be drawn.
        if (!dir) return;
        auto renderer = Renderer::CreateOffscreen(kWidth, kHeight);
        SceneRenderer::RenderFrame(*renderer);
        std::filesystem::create_directories(std::string(dir) + "/screenshots");
        renderer->SavePng(std::string(dir) + "/screenshots/" + name + ".png");
    }
    ScriptedInputBackend script;
};
}  // namespace

TEST_F(ServicesUi, ConsentPopupInTheDeviceLanguageWithWorkingLinks) {
    auto* manager =
        GameObject::Create("GDPRManager")->AddComponent<GDPRManager>(SystemLanguage::Portuguese);
    manager->termsUrl = "https://pellix.example/terms";
    manager->privacyUrl = "https://pellix.example/privacy";
    EXPECT_EQ(manager->GDPR_language, SystemLanguage::Portuguese);
    Frames(30);  // started, popped in
    ASSERT_TRUE(GDPRManager::showingGDPR);
    ASSERT_NE(manager->popup(), nullptr);
    EXPECT_EQ(manager->popup()->name(), "GDPRCanvas");
    // The reference resolution is matched on its width, whatever the screen's aspect.
    float refWidth = 0, refHeight = 0;
    GDPRConsent::ReferenceResolution(Screen::width(), Screen::height(), refWidth, refHeight);
    // The scaler holds only a reference height, so the width is worked out from the screen's
    // aspect. At 1280 x 720 a reference height of 900 would give 900 * 1280 / 720 = 1600.
    const float canvasWidth = manager->popup()->GetComponent<CanvasScaler>()->referenceHeight *
                              float(Screen::width()) / float(Screen::height());
    EXPECT_NEAR(canvasWidth, refWidth, 0.01f);

    std::vector<Text*> texts;
    manager->popup()->GetComponentsInChildren<Text>(texts, true);
    ASSERT_GE(texts.size(), 4u);
    // The tests rely on this order of labels: the title, the body text with the links, then the
    // two accept labels.
    EXPECT_EQ(texts[0]->text, "Bem vinda!");
    EXPECT_NE(texts[1]->text.find("<link=\"https://pellix.example/privacy\">"), std::string::npos);
    EXPECT_EQ(texts[2]->text, "Aceitar");
    EXPECT_EQ(texts[3]->text, "Aceitar");
    Snapshot("consent_popup_pt");

    std::vector<std::string> opened;
    auto* links = texts[1]->GetComponent<OpenHyperlinks>();
    ASSERT_NE(links, nullptr);
    // Replaces the opening action with a recorder, so no browser is started and the urls can be
    // compared.
    links->open = [&](const std::string& url) { opened.push_back(url); };
    const Vector2 privacy = LinkOnScreen(texts[1], 1);
    const Vector2 plain = PlainTextOnScreen(texts[1]);
    // Touches are scripted by absolute frame number, so they are placed from the next frame on.
    // The taps start at f and f + 3, and six frames cover f to f + 5.
    const uint64_t f = Time::frameCount() + 1;
    script.Tap(f, privacy).Tap(f + 3, plain);
    Frames(6);
    // One entry proves two things: the tap on the link opened its url, and the tap on plain text
    // opened nothing.
    EXPECT_EQ(opened, std::vector<std::string>{"https://pellix.example/privacy"});
    EXPECT_TRUE(GDPRManager::showingGDPR);

    manager->popup()->GetComponentInChildren<Button>(true)->Click();
    // Accepting stores the consent and removes both the popup and its manager; the frames give the
    // removal time to take effect before the lookups.
    Frames(2);
    EXPECT_FALSE(GDPRManager::showingGDPR);
    EXPECT_EQ(Preferences::Get().GetInt("gdprconsent"), 1);
    EXPECT_EQ(GameObject::Find("GDPRCanvas"), nullptr);
    EXPECT_EQ(GameObject::Find("GDPRManager"), nullptr);
}

// A link opens on the release of a touch that began on it (a browser opens a tab only after the
// finger lifts); a touch that slides between a link and anything else opens nothing.
TEST_F(ServicesUi, ConsentLinksOpenWhenTheTouchEndsOnTheLinkItBeganOn) {
    auto* manager =
        GameObject::Create("GDPRManager")->AddComponent<GDPRManager>(SystemLanguage::English);
    manager->termsUrl = "https://pellix.example/terms";
    manager->privacyUrl = "https://pellix.example/privacy";
    Frames(30);
    std::vector<Text*> texts;
    manager->popup()->GetComponentsInChildren<Text>(texts, true);
    ASSERT_GE(texts.size(), 2u);
    auto* links = texts[1]->GetComponent<OpenHyperlinks>();
    ASSERT_NE(links, nullptr);
    std::vector<std::string> opened;
    links->open = [&](const std::string& url) { opened.push_back(url); };
    const Vector2 terms = LinkOnScreen(texts[1], 0);
    const Vector2 privacy = LinkOnScreen(texts[1], 1);
    const Vector2 plain = PlainTextOnScreen(texts[1]);

    // Held is used only as an end state and means that the finger is not lifted.
    enum Where { Terms, Privacy, Plain, Held };
    struct Case {
        const char* name;
        Where down, up;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"tap on the privacy link", Privacy, Privacy, {"https://pellix.example/privacy"}},
        {"tap on the terms link", Terms, Terms, {"https://pellix.example/terms"}},
        {"slid off the link", Privacy, Plain, {}},
        {"slid onto the link", Plain, Privacy, {}},
        {"slid from one link to the other", Terms, Privacy, {}},
        {"still held on the link", Privacy, Held, {}},
    };
    // Held would fall through to the plain point, but it is never looked up, because the release
    // is skipped for it.
    const auto at = [&](Where w) { return w == Terms ? terms : w == Privacy ? privacy : plain; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        const uint64_t f = Time::frameCount() + 1;
        script.TouchDown(f, at(c.down));
        if (c.up != Held) {
            // The finger moves to its end point one frame before it lifts, so a slide is seen as a
            // move and not only as a release somewhere else. All of it fits in the six frames
            // below.
            script.TouchMove(f + 2, at(c.up)).TouchUp(f + 3, at(c.up));
        }
        Frames(6);
        EXPECT_EQ(opened, c.want);
        if (c.up == Held) {
            // Ends the touch that is still down and checks that a cancel is not taken for a
            // release.
            script.TouchCancel(Time::frameCount() + 1);
            Frames(2);
            EXPECT_TRUE(opened.empty()) << "a cancelled touch opens nothing";
        }
        // The later cases touch labels of this same popup, so going on without it would be
        // pointless.
        ASSERT_TRUE(GDPRManager::showingGDPR);
    }
}

TEST_F(ServicesUi, CatalanDeviceShowsTheEnglishPopup) {
    auto* manager =
        GameObject::Create("GDPRManager")->AddComponent<GDPRManager>(SystemLanguage::Catalan);
    // Two frames are enough here because only the texts are read; no touch has to hit a settled
    // popup.
    Frames(2);
    std::vector<Text*> texts;
    manager->popup()->GetComponentsInChildren<Text>(texts, true);
    EXPECT_EQ(texts[0]->text, "Welcome!");
    EXPECT_EQ(texts[2]->text, "Accept");
}

TEST_F(ServicesUi, DesktopRewardedAdvertOverlay) {
    ASSERT_TRUE(Localization::Get().LoadDefault());
    // No pluginFactory is set, so the services pick their own plugin, and its adverts are the ones
    // the overlay shows.
    ServicesEnvironment env;
    env.settingsGiven = true;
    NimbrelManager::Configure(std::move(env));
    NimbrelManager::Initialize();
    NimbrelFrameLoop::Attach();
    Frames(2);
    auto* root = GameObject::Find("NimbrelDesktopAds");
    ASSERT_NE(root, nullptr);
    auto* view = root->GetComponent<DesktopAdOverlay>();
    // The overlay exists from the start with its advert hidden, and the same view is reused for
    // both kinds of advert below.
    EXPECT_FALSE(view->advert->activeSelf());
    Frames(200);  // an advert loads a few seconds after start
    ASSERT_TRUE(NimbrelManager::RewardedAvailable());

    std::vector<bool> outcomes;
    NimbrelManager::PlayRewarded([&](bool ok) { outcomes.push_back(ok); });
    // The banner is requested while the rewarded advert is up, and both have to be visible
    // together.
    NimbrelManager::ShowBanner();
    Frames(2);
    EXPECT_TRUE(view->advert->activeSelf());
    EXPECT_TRUE(view->banner->activeSelf());
    // Two frames take only about 0.03 seconds off the countdown, so it still has to read 5.
    EXPECT_EQ(view->countdown->text, "5");
    // Plainly a stand-in: an advert card saying what kind it is, with the kit's close button.
    ASSERT_NE(view->card, nullptr);
    EXPECT_TRUE(view->card->activeInHierarchy());
    // Kept so that the interstitial can be shown to carry a different label.
    const std::string rewardedKind = view->kindLabel->text;
    EXPECT_EQ(rewardedKind, "Watch to the end for your reward");
    EXPECT_TRUE(view->closeButton->transform()->IsChildOf(view->card->transform()));
    std::vector<Text*> labels;
    view->card->GetComponentsInChildren<Text>(labels);
    // Each label's laid out text must fit its own box, with one unit of slack for rounding. The
    // trace names the text that does not fit.
    for (Text* t : labels) {
        const UIRect box = t->rectTransform()->rect();
        EXPECT_LE(t->layout().contentHeight, box.height + 1) << t->text;
        EXPECT_LE(t->layout().contentWidth, box.width + 1) << t->text;
    }
    Snapshot("desktop_rewarded_advert");
    // 305 frames are about 5.08 seconds, just past the countdown of 5.
    Frames(5 * 60 + 5);
    // The reward is reported when the countdown ends, before the advert is closed. Closing it
    // afterwards must not add a second outcome, which the same check after the click confirms.
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    view->closeButton->Click();
    Frames(2);
    EXPECT_FALSE(view->advert->activeSelf());
    EXPECT_EQ(outcomes, std::vector<bool>{true});

    NimbrelManager::ShowInterstitial();
    Frames(2);
    EXPECT_TRUE(view->advert->activeSelf());
    EXPECT_FALSE(view->closeButton->gameObject()->activeSelf());  // not closable at first
    EXPECT_NE(view->kindLabel->text, rewardedKind);
    EXPECT_FALSE(view->countdown->text.empty());
    Snapshot("desktop_interstitial_advert");
    // 150 frames are 2.5 seconds, by which time the close button must have appeared.
    Frames(150);
    EXPECT_TRUE(view->closeButton->gameObject()->activeSelf());
    view->closeButton->Click();
    Frames(1);
    EXPECT_FALSE(view->advert->activeSelf());
}
