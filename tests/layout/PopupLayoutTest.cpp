// Every popup at the smallest, a tall and the largest portrait window: once popped in, no picture
// or label crosses the edge of the screen and no label's text runs out of its box. A new popup is
// one more row in the builder table. A PNG of each is written for review.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/BoardScene.h"
#include "board/GameManager.h"
#include "boardview/BoardView.h"
#include "boardview/ConfirmQuit.h"
#include "boardview/LastChanceManager.h"
#include "boardview/LoseManager.h"
#include "boardview/PauseManager.h"
#include "boardview/WinManager.h"
#include "dailygift/DailySpin.h"
#include "data/SaveManager.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/loc/Localization.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "life/ui/LifePopupCanvas.h"
#include "menu/QuitPopup.h"
#include "menu/RatePopup.h"
#include "menu/SettingsPopup.h"
#include "prelevel/PlayPopup.h"
#include "rewards/RewardCanvas.h"
#include "services/gdpr/ui/GDPRCanvas.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix {
namespace {

struct WindowSize {
    int width, height;
};
constexpr WindowSize kSizes[] = {{360, 640}, {540, 1170}, {1440, 3200}};

// Builds one popup over the board of level 1 and returns the object holding all of it.
struct PopupBuilder {
    const char* name;
    std::function<engine::GameObject*()> build;
};

DailyGiftSettings WheelSettings() {
    DailyGiftSettings s;
    const DailyGiftType types[8] = {DailyGiftType::SmallCoin,  DailyGiftType::Tnt,
                                    DailyGiftType::Bomb,       DailyGiftType::InfLife,
                                    DailyGiftType::Paint,      DailyGiftType::Fireball,
                                    DailyGiftType::Multicolor, DailyGiftType::BigCoin};
    for (size_t i = 0; i < 8; ++i)
        s.items.push_back({types[i], i == 0 ? 40 : (i == 7 ? 300 : 2), 1});
    return s;
}

engine::GameObject* Root(engine::Component* c) {
    if (c == nullptr) return nullptr;
    engine::Transform* t = c->transform();
    while (t->parent() != nullptr)
        t = t->parent();
    return t->gameObject();
}

const std::vector<PopupBuilder>& Builders() {
    static const std::vector<PopupBuilder> builders = {
        {"pause", [] { return Root(PauseManager::Create(GameManager::instance)); }},
        {"confirm_quit",
         [] {
             PauseManager* pause = PauseManager::Create(GameManager::instance);
             pause->confirmQuit = ConfirmQuit::ShowConfirmQuit(pause);
             return Root(pause);
         }},
        {"lose",
         [] {
             LoseManager* lose = LoseManager::Create();
             lose->Initialize(false);
             return Root(lose);
         }},
        {"last_chance",
         [] {
             LastChanceManager* last = LastChanceManager::Create();
             last->Initialize(12, GameManager::instance, 0);
             return Root(last);
         }},
        {"win",
         [] {
             WinManager* win = WinManager::Create();
             win->Initialize(1, 12345, 3, GameManager::instance);
             return Root(win);
         }},
        {"out_of_lives",
         [] {
             SaveManager::playerData->lives = 0;
             return Root(BuildLifePopupCanvas());
         }},
        {"quit", [] { return Root(QuitPopup::Open(nullptr)); }},
        {"rate", [] { return Root(RatePopup::Open(nullptr)); }},
        {"settings", [] { return Root(SettingsPopup::Open(nullptr)); }},
        {"play", [] { return Root(PlayPopup::Open(6, [] {})); }},
        {"daily_spin",
         [] {
             static DailyGiftSettings settings = WheelSettings();
             return Root(DailySpin::Open(settings, {}));
         }},
        {"rewards",
         [] {
             RewardList items{{RewardKind::Coins, 250, {}},
                              {RewardKind::InfiniteLife, 60, {}},
                              {RewardKind::Bonus1, 2, {}}};
             return Root(RewardCanvas::Show(items, {}, {}));
         }},
        {"consent", [] { return Nimbrel::BuildGDPRCanvas(); }},
    };
    return builders;
}

class PopupLayout : public ::testing::TestWithParam<std::tuple<size_t, size_t>> {
protected:
    void SetUp() override {
        static GameSettings settings;
        if (settings.levels.empty())
            DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
        ASSERT_GE(settings.levels.size(), 1u);
        StaticData::gameSettings = &settings;
        ASSERT_TRUE(engine::Localization::Get().LoadDefault());
        engine::Engine::Reset();
        SaveManager::ResetForTests();
        engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
        engine::Random::InitState(3);
    }
    void TearDown() override {
        engine::Engine::Reset();
        SaveManager::ResetForTests();
        engine::Preferences::Reset();
    }
    void Seconds(float s, const WindowSize& w) {
        for (float t = 0; t < s; t += 1.0f / 60.0f) {
            engine::Engine::Frame(1.0f / 60.0f);
            engine::SceneRenderer::LayoutOnly(w.width, w.height);
        }
    }
    static void Snapshot(const std::string& name, const WindowSize& w) {
        const char* dir = std::getenv("PELLIX_TEST_BINARY_DIR");
        if (!dir) return;
        auto renderer = engine::Renderer::CreateOffscreen(w.width, w.height);
        if (!renderer) return;
        engine::SceneRenderer::RenderFrame(*renderer);
        std::filesystem::create_directories(std::string(dir) + "/screenshots/layout");
        renderer->SavePng(std::string(dir) + "/screenshots/layout/" + name + ".png");
    }
};

std::string PathOf(const engine::GameObject* go) {
    std::string path = go->name();
    for (engine::Transform* t = go->transform()->parent(); t != nullptr; t = t->parent())
        path = t->gameObject()->name() + "/" + path;
    return path;
}

// What a player can see of an element: enabled, active, not fully transparent, and not an
// invisible touch catcher.
bool Visible(engine::Graphic* g) {
    if (!g->enabled() || !g->gameObject()->activeInHierarchy()) return false;
    if (g->color.a <= 0.01f) return false;
    if (auto* text = dynamic_cast<engine::Text*>(g)) return !text->text.empty();
    return true;
}

TEST_P(PopupLayout, FitsTheWindowAndEveryTextFitsItsBox) {
    const PopupBuilder& builder = Builders()[std::get<0>(GetParam())];
    const WindowSize& size = kSizes[std::get<1>(GetParam())];
    engine::Screen::SetSize(size.width, size.height);
    PlayerData player;
    player.level = 1;
    player.coins = 500;
    SaveManager::playerData = player;
    boardview::BoardView::RegisterScene();
    engine::SceneManager::LoadScene(BoardScene::kName);
    ASSERT_NE(GameManager::instance, nullptr);
    Seconds(0.5f, size);

    engine::GameObject* root = builder.build();
    ASSERT_NE(root, nullptr);
    Seconds(1.5f, size);  // every pop-in has ended
    Snapshot(std::string(builder.name) + "_" + std::to_string(size.width) + "x" +
                 std::to_string(size.height),
             size);

    std::vector<engine::Graphic*> graphics;
    root->GetComponentsInChildren<engine::Graphic>(graphics);
    ASSERT_FALSE(graphics.empty());
    const float slack = 1.0f;  // pixels: full-screen layers end exactly on the edge
    std::ostringstream faults;
    for (engine::Graphic* g : graphics) {
        if (!Visible(g)) continue;
        auto* rt = dynamic_cast<engine::RectTransform*>(g->transform());
        engine::Canvas* canvas = g->gameObject()->GetComponentInParent<engine::Canvas>();
        if (rt == nullptr || canvas == nullptr) continue;
        engine::Vector2 corners[4];
        rt->GetCanvasCorners(corners);
        for (const engine::Vector2& c : corners) {
            const engine::Vector2 p = canvas->CanvasToScreen(c);
            if (p.x < -slack || p.y < -slack || p.x > size.width + slack ||
                p.y > size.height + slack) {
                faults << "  " << PathOf(g->gameObject()) << " crosses the screen edge at (" << p.x
                       << ", " << p.y << ")\n";
                break;
            }
        }
        if (auto* text = dynamic_cast<engine::Text*>(g)) {
            const engine::TextLayout& layout = text->layout();
            const engine::UIRect box = rt->rect();
            if (layout.contentWidth > box.width + slack ||
                layout.contentHeight > box.height + slack) {
                faults << "  " << PathOf(g->gameObject()) << " \"" << text->text << "\" needs "
                       << layout.contentWidth << " x " << layout.contentHeight << " in a box of "
                       << box.width << " x " << box.height << "\n";
            }
        }
    }
    EXPECT_TRUE(faults.str().empty())
        << builder.name << " at " << size.width << "x" << size.height << ":\n"
        << faults.str();
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
    const WindowSize& s = kSizes[std::get<1>(info.param)];
    return std::string(Builders()[std::get<0>(info.param)].name) + "_" + std::to_string(s.width) +
           "x" + std::to_string(s.height);
}

INSTANTIATE_TEST_SUITE_P(EveryPopup, PopupLayout,
                         ::testing::Combine(::testing::Range<size_t>(0, Builders().size()),
                                            ::testing::Range<size_t>(0, std::size(kSizes))),
                         CaseName);

}  // namespace
}  // namespace pellix
