// Every popup at the smallest, a tall and the largest portrait window: once popped in, no picture
// or label crosses the edge of the screen and no label's text runs out of its box. A new popup is
// one more row in the builder table. A PNG of each is written for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "animal/ui/NewPetDownloading.h"
#include "board/BoardScene.h"
#include "board/GameManager.h"
#include "boardview/BoardView.h"
#include "boardview/BonusPopup.h"
#include "boardview/ConfirmQuit.h"
#include "boardview/LastChanceManager.h"
#include "boardview/LoseManager.h"
#include "boardview/PauseManager.h"
#include "boardview/WinManager.h"
#include "dailygift/DailySpin.h"
#include "data/SaveManager.h"
#include "engine/core/Clock.h"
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
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "events/tournament/TournamentManager.h"
#include "events/tournament/TournanentData.h"
#include "events/tournament/ui/TournamentPopup.h"
#include "life/ui/LifePopupCanvas.h"
#include "liveops/LocalEvent.h"
#include "liveops/LocalLiveOpsManager.h"
#include "liveops/ui/LocalEventPopup.h"
#include "menu/MenuManager.h"
#include "menu/QuitPopup.h"
#include "menu/RatePopup.h"
#include "menu/SettingsPopup.h"
#include "prelevel/PlayPopup.h"
#include "rewards/RewardCanvas.h"
#include "services/AdManager.h"
#include "services/gdpr/ui/GDPRManager.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"
#include "shop/ShopSettings.h"
#include "shop/ui/ShopScreens.h"
#include "shop/ui/ShopUi.h"

namespace pellix {
namespace {

// Pixel sizes, handed as they are to Screen::SetSize, the layout pass and the offscreen renderer.
struct WindowSize {
    int width, height;
};
// The second test parameter is an index into this table, so one more row runs every popup at one
// more size. The heights are about 1.78, 2.17 and 2.22 times the widths.
constexpr WindowSize kSizes[] = {{360, 640}, {540, 1170}, {1440, 3200}};

// Builds one popup over the board of level 1 and returns the object holding all of it.
struct PopupBuilder {
    // Becomes part of the test case's name and of the PNG's file name. GoogleTest takes only
    // letters, digits and underscores there, and two rows must not share a name.
    const char* name;
    // Runs inside the test body, once the board is up, so it may use GameManager::instance and
    // SaveManager::playerData. A null result fails the test unless builtLater names an object to
    // find instead.
    std::function<engine::GameObject*()> build;
    // Objects meant to sit across the panel's edge (a close badge on its corner, a ribbon).
    std::vector<std::string> acrossEdge = {};
    // For a popup its behaviour builds on its first frame: the object to look for afterwards.
    const char* builtLater = nullptr;
    // Light behind the panel that fills the screen and runs off it (a turning shine).
    std::vector<std::string> offScreen = {};
};

// Whether `g` is, or is inside, one of the builder's objects meant to cross the panel's edge.
bool Named(engine::Graphic* g, const std::vector<std::string>& names) {
    // The walk starts at the element itself and goes on to the root, so naming "Close" also covers
    // the icon or label placed under it.
    for (engine::Transform* t = g->transform(); t != nullptr; t = t->parent())
        for (const std::string& name : names)
            if (t->gameObject()->name() == name) return true;
    return false;
}

// Lifts only the panel check. A badge named here must still lie within the screen, and a label on
// it must still fit its box.
bool OnCornerBadge(engine::Graphic* g, const PopupBuilder& builder) {
    return Named(g, builder.acrossEdge);
}

// Eight wheel entries made by hand, so the spin popup needs no settings file. The second value is
// 40 for the first entry, 300 for the last and 2 for those between, which puts labels of one to
// three digits on the wheel.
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

// The topmost object above a popup's behaviour: the popup with its canvas.
engine::GameObject* Root(engine::Component* c);

// One event in two states: under way with 5 of 12 collected, or finished with 12 of 12, where
// collected equals targetAmount. The timer text is a fixed string, so the label has the same width
// in every run.
LocalLiveOpsManager::PopupContent MarathonEvent(bool won) {
    LocalLiveOpsManager::PopupContent c;
    LocalEvent& e = c.localEvent;
    e.name = "FinishXLevels";
    e.titleLoc = "evFinishLevelsTitle";
    e.descriptionLoc = "evFinishLevelsDesc";
    e.eventIcon = "Events/FinishXLevels";
    e.eventPopupImg = "Events/PopupMarathon";
    e.type = LocalEventType::FinishXLevels;
    e.eventLengthInDays = 7;
    e.targetAmount = 12;
    e.coins = 200;
    e.booster1 = 1;
    e.minutesUnlimitedLives = 30;
    c.finished = won;
    c.collected = won ? 12 : 5;
    c.timerText = "2d 4h";
    return c;
}

// A running tournament: the player among 49 bots, an hour to go.
engine::GameObject* Tournament() {
    // The popup's Open takes no arguments, so the manager and its data have to be in place before
    // it is called.
    auto* m = engine::GameObject::Create("Tournament")->AddComponent<TournamentManager>();
    TournanentData d;
    d.score = 255;
    // The end is taken from the engine's clock, which keeps the tournament running whenever the
    // test is run.
    d.endTimeLong = d.endTime = engine::Clock::Current().UtcNowSeconds() + 3600;
    // The four lists grow together and stay the same length, one entry per bot. Scores fall from
    // 500 to 20 in steps of 10, so the player's 255 lies between the 260 of bot 24 and the 250 of
    // bot 25, in the middle of the field.
    for (int i = 0; i < 49; ++i) {
        d.names.push_back("Player" + std::to_string(i));
        d.scores.push_back(500 - 10 * i);
        d.finalScores.push_back(500 - 10 * i);
        d.progressAC.push_back(0);
    }
    m->tournanentData = d;
    return Root(TournamentPopup::Open());
}

// The shipped timed offer `name`, in its popup.
engine::GameObject* Offer(const char* name) {
    // Static, so the file is read once for all offer rows and the offer passed to Show outlives
    // this call. The load is tried again only while the list is still empty.
    static ShopSettings shop;
    if (shop.IAPS.empty())
        ShopSettings::Load(DesignerData::DataDir() / "shop" / "shop_settings.json", shop);
    for (const IAP& o : shop.IAPS)
        if (o.name == name) return Root(ImpulsiveOffer::Show(o));
    // A fatal assertion can't be used in a function that returns a value. This records the
    // failure, and the null result then stops the test body at its check of the root.
    ADD_FAILURE() << "no shipped offer " << name;
    return nullptr;
}

// Climbs parent by parent until there is none, so it works however deep the behaviour sits. Null
// passes through, so a popup that failed to open is reported by the test's check of the root
// instead of crashing here.
engine::GameObject* Root(engine::Component* c) {
    if (c == nullptr) return nullptr;
    engine::Transform* t = c->transform();
    while (t->parent() != nullptr)
        t = t->parent();
    return t->gameObject();
}

// The timed offer's close badge, its ribbon on the block's corner and the glow behind its cover.
const std::vector<std::string> kOfferAcrossEdge = {"Close", "Tag", "Shine"};

// The first test parameter is an index into this list. It is built on the first call and stays the
// same afterwards, so test registration, case names and test bodies agree on what an index means.
// The lambdas only run when their own test does.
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
             // Has to be zero before the canvas is built. The test body installs a new player
             // record for every case, so the empty lives don't carry over to the next popup.
             SaveManager::playerData->lives = 0;
             return Root(BuildLifePopupCanvas());
         },
         {"Close"}},
        {"quit", [] { return Root(QuitPopup::Open(nullptr)); }},
        {"rate", [] { return Root(RatePopup::Open(nullptr)); }},
        {"settings", [] { return Root(SettingsPopup::Open(nullptr)); }},
        {"play", [] { return Root(PlayPopup::Open(6, [] {})); }, {"Close"}},
        {"daily_spin",
         [] {
             // Static, so the settings outlive this lambda and the popup may refer to them during
             // the frames that follow.
             static DailyGiftSettings settings = WheelSettings();
             return Root(DailySpin::Open(settings, {}));
         }},
        {"rewards",
         [] {
             RewardList items{{RewardKind::Coins, 250, {}},
                              {RewardKind::InfiniteLife, 60, {}},
                              {RewardKind::Bonus1, 2, {}}};
             return Root(RewardCanvas::Show(items, {}, {}));
         },
         {"Spark"}},
        {"local_event",
         [] { return Root(LocalEventPopup::Show(MarathonEvent(false))); },
         {"Close"}},
        {"local_event_won", [] { return Root(LocalEventPopup::Show(MarathonEvent(true))); }},
        {"tournament", [] { return Tournament(); }, {"Close"}},
        {"failed_purchase", [] { return Root(FailedPurchase::Open()); }},
        {"bonus_purchase",
         [] { return Root(BonusPopup::InitializeBonus(2, GameManager::instance)); },
         {"Close"}},
        {"booster_purchase", [] { return Root(BonusPopup::InitializeBooster(1)); }, {"Close"}},
        {"bonus_purchase_advert",
         [] {
             // The full card: an advert is ready when the popup opens.
             Nimbrel::AdManager ads;
             // Must come before InitializeBonus, as the card is to be built with the advert
             // already there. The manager isn't passed to the popup and exists only until this
             // lambda returns.
             ads.OnRewardedLoaded("");
             return Root(BonusPopup::InitializeBonus(1, GameManager::instance));
         },
         {"Close"}},
        {"shop_popup", [] { return Root(ShopPopupCanvas::Open()); }, {"Close"}},
        {"offer_starter",
         [] { return Offer("StarterPack"); },
         kOfferAcrossEdge,
         nullptr,
         {"ShineBehind"}},
        {"offer_weekend",
         [] { return Offer("WeekendWidgetPack"); },
         kOfferAcrossEdge,
         nullptr,
         {"ShineBehind"}},
        {"offer_holiday",
         [] { return Offer("HolidayPack"); },
         kOfferAcrossEdge,
         nullptr,
         {"ShineBehind"}},
        {"purchase_sheet",
         [] {
             // A product filled in by hand, price text included, so the sheet opens without asking
             // a store. The callback ignores the decision, since the test never presses a button.
             StoreProduct product;
             product.id = "pellix.coins.medium";
             product.availableToPurchase = true;
             product.localizedPriceString = "$4.99";
             return Root(PurchaseSheetPopup::Open(product, [](SheetDecision) {}));
         }},
        {"pet_download", [] { return Root(animal::NewPetDownloading::Initialize(2)); }, {"Close"}},
        {"home",
         [] {
             // The scene has to be registered before it can be loaded by name. There is no root to
             // return yet: the test runs its frames first and then looks up "MenuCanvas". The
             // empty braces below only fill the place of acrossEdge, because the fields are given
             // by position.
             MenuManager::Register();
             engine::SceneManager::LoadScene(MenuManager::kName);
             return nullptr;
         },
         {},
         "MenuCanvas"},
        {"consent",
         [] {
             Nimbrel::GDPRManager::Show();
             return nullptr;
         },
         {},
         "GDPRCanvas"},
    };
    return builders;
}

// The parameter is a pair of indices: the popup in Builders(), then the window in kSizes.
class PopupLayout : public ::testing::TestWithParam<std::tuple<size_t, size_t>> {
protected:
    void SetUp() override {
        // Static for two reasons: the level files are loaded once for the whole run, and
        // StaticData is given a pointer to this object, which must stay valid from test to test.
        static GameSettings settings;
        if (settings.levels.empty())
            DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no popup is built
        // without levels or, below, without its texts.
        ASSERT_GE(settings.levels.size(), 1u);
        StaticData::InstallGameSettings(&settings);
        ASSERT_TRUE(engine::Localization::Get().LoadDefault());
        // Drops whatever an earlier case left in the engine and the save data before new state
        // goes in.
        engine::Engine::Reset();
        SaveManager::ResetForTests();
        // Preferences stay in memory, so a case neither reads nor changes those stored on the
        // machine.
        engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
        // A fixed seed makes whatever draws from the engine's random numbers come out the same for
        // each case and each run, so a layout fault can be reproduced.
        engine::Random::InitState(3);
    }
    // The installed game settings are left in place, which is fine because they are static and the
    // next SetUp installs the same object again.
    void TearDown() override {
        engine::Engine::Reset();
        SaveManager::ResetForTests();
        engine::Preferences::Reset();
    }
    // Advances the game in steps of a sixtieth of a second, about 90 frames for 1.5 seconds,
    // without drawing. Layout runs after each frame, so the corners and text layouts read later
    // belong to the last frame and to this window size.
    void Seconds(float s, const WindowSize& w) {
        for (float t = 0; t < s; t += 1.0f / 60.0f) {
            engine::Engine::Frame(1.0f / 60.0f);
            engine::SceneRenderer::LayoutOnly(w.width, w.height);
        }
    }
    static void Snapshot(const std::string& name, const WindowSize& w) {
        // The picture is optional: without the variable, or where no offscreen renderer can be
        // made, this returns quietly and the layout checks still run.
        const char* dir = std::getenv("PELLIX_TEST_BINARY_DIR");
        if (!dir) return;
        auto renderer = engine::Renderer::CreateOffscreen(w.width, w.height);
        if (!renderer) return;
        engine::SceneRenderer::RenderFrame(*renderer);
        std::filesystem::create_directories(std::string(dir) + "/screenshots/layout");
        renderer->SavePng(std::string(dir) + "/screenshots/layout/" + name + ".png");
    }
};

// Puts each parent's name in front, giving for example "Canvas/Panel/Close", so a fault can be
// traced to one object even when many share a name.
std::string PathOf(const engine::GameObject* go) {
    std::string path = go->name();
    for (engine::Transform* t = go->transform()->parent(); t != nullptr; t = t->parent())
        path = t->gameObject()->name() + "/" + path;
    return path;
}

// What a player can see of an element: enabled, active, not fully transparent, and not inside a
// scrolled list's frame (the frame clips it; the frame itself is checked).
bool Visible(engine::Graphic* g) {
    if (!g->enabled() || !g->gameObject()->activeInHierarchy()) return false;
    // An element with a RectMask of its own goes on to the remaining tests, even if it sits inside
    // another mask.
    if (g->GetComponentInParent<engine::RectMask>() != nullptr &&
        g->GetComponent<engine::RectMask>() == nullptr)
        return false;
    // Looks at the element's own colour only; a fade applied by a parent isn't considered here.
    if (g->color.a <= 0.01f) return false;
    if (auto* text = dynamic_cast<engine::Text*>(g)) return !text->text.empty();
    return true;
}

TEST_P(PopupLayout, FitsTheWindowAndEveryTextFitsItsBox) {
    const PopupBuilder& builder = Builders()[std::get<0>(GetParam())];
    const WindowSize& size = kSizes[std::get<1>(GetParam())];
    // Set before the scene loads, so the board and the popup are built for this window from the
    // start.
    engine::Screen::SetSize(size.width, size.height);
    PlayerData player;
    player.level = 1;
    player.coins = 500;
    SaveManager::playerData = player;
    boardview::BoardView::RegisterScene();
    engine::SceneManager::LoadScene(BoardScene::kName);
    // Several builders hand this instance to their popup, so the board scene must have created it
    // by now.
    ASSERT_NE(GameManager::instance, nullptr);
    Seconds(0.5f, size);

    engine::GameObject* root = builder.build();
    Seconds(1.5f, size);  // every pop-in has ended
    // Takes the place of whatever build returned, which is null for these rows. It must follow the
    // frames above, since the object doesn't exist before them.
    if (builder.builtLater != nullptr) root = engine::GameObject::Find(builder.builtLater);
    ASSERT_NE(root, nullptr);
    // Taken ahead of the checks, so a popup that fails them still leaves its picture.
    Snapshot(std::string(builder.name) + "_" + std::to_string(size.width) + "x" +
                 std::to_string(size.height),
             size);

    std::vector<engine::Graphic*> graphics;
    root->GetComponentsInChildren<engine::Graphic>(graphics);
    // With no graphics the loops below would find no faults and the test would pass without having
    // checked anything.
    ASSERT_FALSE(graphics.empty());
    const float slack = 1.0f;  // pixels: full-screen layers end exactly on the edge
    // The popup's card: everything on it stays on the cream inside of its frame (the card
    // picture's frame is about 26 units at the sides and top and 44 at the bottom; a few units of
    // it may be covered).
    engine::RectTransform* panel = nullptr;
    engine::UIRect panelRect;
    // The first active object named "Panel" counts as the card. A popup without one gets the
    // screen and text checks only.
    for (engine::Graphic* g : graphics) {
        if (g->gameObject()->name() == "Panel" && g->gameObject()->activeInHierarchy()) {
            panel = dynamic_cast<engine::RectTransform*>(g->transform());
            break;
        }
    }
    if (panel != nullptr) {
        engine::Vector2 pc[4];
        panel->GetCanvasCorners(pc);
        constexpr float kSide = 18, kTop = 18, kBottom = 32;
        // Corner 0 is the bottom left and corner 2 the top right, with y pointing up. A panel of
        // 600 x 800 at (0, 0) gives a rectangle from (18, 32) to (582, 782), that is 564 x 750.
        panelRect = {pc[0].x + kSide, pc[0].y + kBottom, pc[2].x - pc[0].x - 2 * kSide,
                     pc[2].y - pc[0].y - kTop - kBottom};
    }
    // Faults are collected instead of failing at the first, so one run lists every element that is
    // out of place.
    std::ostringstream faults;
    for (engine::Graphic* g : graphics) {
        if (!Visible(g)) continue;
        auto* rt = dynamic_cast<engine::RectTransform*>(g->transform());
        engine::Canvas* canvas = g->gameObject()->GetComponentInParent<engine::Canvas>();
        if (rt == nullptr || canvas == nullptr) continue;
        engine::Vector2 corners[4];
        rt->GetCanvasCorners(corners);
        if (auto* text = dynamic_cast<engine::Text*>(g)) {
            // A label's box may be wider than its words: what shows is the laid-out text.
            const engine::TextLayout& layout = text->layout();
            if (!layout.runs.empty()) {
                const engine::UIRect box = rt->rect();
                // Starts inside out, so the first run sets all four bounds and later runs can only
                // widen them.
                float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
                for (const engine::PlacedRun& run : layout.runs) {
                    x0 = std::min(x0, box.x + run.x);
                    x1 = std::max(x1, box.x + run.x + run.width);
                    // A run's y counts down from the top of the box, while the box's own y points
                    // up. With yMax 20, a run at y 5 and 30 high spans from 15 down to -15.
                    y1 = std::max(y1, box.yMax() - run.y);
                    y0 = std::min(y0, box.yMax() - run.y - run.height);
                }
                // Same corner order as GetCanvasCorners, which the test for a turned element below
                // relies on. A label without runs keeps the corners of its box.
                corners[0] = rt->CanvasPoint({x0, y0});
                corners[1] = rt->CanvasPoint({x0, y1});
                corners[2] = rt->CanvasPoint({x1, y1});
                corners[3] = rt->CanvasPoint({x1, y0});
            }
        }
        // A turned picture (the wheel) is round: its circle must fit, not its square's corners.
        const bool turned = std::fabs(corners[0].x - corners[1].x) > 0.5f;
        if (turned) {
            const engine::Vector2 centre = (corners[0] + corners[2]) * 0.5f;
            // The distance from the centre to the middle of an edge is half the width or height,
            // whatever the angle.
            auto half = [&](engine::Vector2 edgeMid) {
                const engine::Vector2 d = edgeMid - centre;
                return std::sqrt(d.x * d.x + d.y * d.y);
            };
            // The smaller half gives the circle that fits inside the picture. A 200 x 200 wheel
            // turned by 45 degrees has corners 141 from its centre, but its circle reaches only
            // 100, and the corners are replaced by the upright square around that circle.
            const float radius = std::min(half((corners[0] + corners[1]) * 0.5f),
                                          half((corners[1] + corners[2]) * 0.5f));
            corners[0] = centre + engine::Vector2{-radius, -radius};
            corners[1] = centre + engine::Vector2{-radius, radius};
            corners[2] = centre + engine::Vector2{radius, radius};
            corners[3] = centre + engine::Vector2{radius, -radius};
        }
        for (const engine::Vector2& c : corners) {
            // Leaves the screen check only; the panel and text checks below still apply to the
            // element.
            if (Named(g, builder.offScreen)) break;
            // Corners are in canvas units and the window is in pixels, so they are converted
            // before comparing. At a width of 360, x may run from -1 to 361.
            const engine::Vector2 p = canvas->CanvasToScreen(c);
            if (p.x < -slack || p.y < -slack || p.x > size.width + slack ||
                p.y > size.height + slack) {
                faults << "  " << PathOf(g->gameObject()) << " crosses the screen edge at (" << p.x
                       << ", " << p.y << ")\n";
                break;
            }
        }
        // Buttons and labels on a panel stay on it (a corner badge is the one thing meant to sit
        // across its edge).
        if (panel != nullptr && g->transform() != panel->transform() &&
            g->transform()->IsChildOf(panel->transform()) && !OnCornerBadge(g, builder)) {
            for (const engine::Vector2& c : corners) {
                if (!panelRect.Contains(c)) {
                    faults << "  " << PathOf(g->gameObject()) << " crosses the panel's edge at ("
                           << c.x << ", " << c.y << ")\n";
                    break;
                }
            }
        }
        if (auto* text = dynamic_cast<engine::Text*>(g)) {
            const engine::TextLayout& layout = text->layout();
            const engine::UIRect box = rt->rect();
            // Compares sizes, not positions, in the label's own units, so it also finds text that
            // overflows its box while still inside the screen and the panel. In a box 200 wide,
            // content of 201 passes and 201.5 is reported.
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

// Gives names such as "pause_360x640", the same as the PNG's file name, so a failed case leads
// straight to its picture.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
    const WindowSize& s = kSizes[std::get<1>(info.param)];
    return std::string(Builders()[std::get<0>(info.param)].name) + "_" + std::to_string(s.width) +
           "x" + std::to_string(s.height);
}

// Combine pairs every popup with every window. Range leaves out its end value, so the indices stop
// at the last row, and a row added to either table is picked up without a change here.
INSTANTIATE_TEST_SUITE_P(EveryPopup, PopupLayout,
                         ::testing::Combine(::testing::Range<size_t>(0, Builders().size()),
                                            ::testing::Range<size_t>(0, std::size(kSizes))),
                         CaseName);

}  // namespace
}  // namespace pellix
