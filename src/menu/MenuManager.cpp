#include "menu/MenuManager.h"

#include "board/BoardSounds.h"
#include "data/SaveManager.h"
#include "engine/io/PreferenceStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "life/LifeMenu.h"
#include "life/LifePopup.h"
#include "life/ui/LifePopupCanvas.h"
#include "services/NimbrelManager.h"
#include "services/gdpr/GDPRConsent.h"
#include "services/gdpr/ui/GDPRManager.h"
#include "services/ui/NimbrelFrameLoop.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::Color;
using engine::RectTransform;
using engine::Vector2;

namespace {

// Layout, canvas units of a 1000-high canvas.
constexpr float kTopBarH = 110;
constexpr float kLogoY = 250, kLogoSize = 120;
constexpr float kBallsY = 110;
constexpr float kLevelCardY = -80, kLevelCardW = 400, kLevelCardH = 230;
constexpr float kPlayY = -300, kPlayW = 340, kPlayH = 120;
const Color kInk(0.42f, 0.22f, 0.12f, 1);

bool servicesInstalled = false;

}  // namespace

void MenuManager::InstallServices() {
    if (servicesInstalled) return;
    servicesInstalled = true;
    Nimbrel::NimbrelFrameLoop::Install(dataFolder);
    Nimbrel::NimbrelManager::Initialize();
}

void MenuManager::Register() {
    engine::SceneManager::RegisterScene(kName, [](engine::Scene&) { Build(); });
}

void MenuManager::Build() {
    engine::Canvas* canvas = engine::CreateCanvas("MenuCanvas", 1000, 0);
    engine::Transform* root = canvas->transform();

    // Background: the meadow, darkened a little at the top for the bar.
    engine::Image* bg = engine::CreateImage("Background", engine::CreateStretched("Bg", root),
                                            ui::Sprite("Backgrounds/0"));
    RectTransform* bgr = bg->rectTransform();
    bgr->anchorMin = {0, 0};
    bgr->anchorMax = {1, 1};
    bgr->sizeDelta = {0, 0};
    bg->raycastTarget = false;

    // Top bar: lives on the left, coins on the right.
    RectTransform* top =
        engine::CreateRect("TopBar", root, {0, 1}, {1, 1}, {0, 0}, {0, kTopBarH}, {0.5f, 1});
    engine::Image* topPanel = engine::CreateImage("Panel", top, ui::Sprite("Panels/TopBar"));
    topPanel->rectTransform()->anchorMin = {0, 0};
    topPanel->rectTransform()->anchorMax = {1, 1};
    topPanel->rectTransform()->sizeDelta = {0, 0};
    if (topPanel->sprite && topPanel->sprite->border.any()) {
        topPanel->type = engine::Image::Type::Sliced;
    }

    engine::GameObject* managerObject = engine::GameObject::Create("MenuManager", root);
    auto* m = managerObject->AddComponent<MenuManager>();

    RectTransform* lives =
        engine::CreateRect("Lives", top, {0, 0.5f}, {0, 0.5f}, {20, 4}, {220, 80}, {0, 0.5f});
    engine::Image* heart =
        engine::CreateImage("Heart", lives, ui::Sprite("Icons/Heart"), {40, 0}, {76, 76});
    heart->rectTransform()->anchorMin = heart->rectTransform()->anchorMax = {0, 0.5f};
    m->livesTxt = ui::MakeLabel("Count", heart->transform(), 34, {0, 2}, {70, 50});
    // Left-aligned just right of the heart.
    m->lifeTimerTxt = ui::MakeLabel("Timer", lives, 30, {50, 0}, {130, 50});
    m->lifeTimerTxt->SetAlignment(engine::TextAlignment::MiddleLeft);
    auto* heartButton = heart->gameObject()->AddComponent<engine::Button>();
    heartButton->onClick = [m] {
        if (m->lifeMenu != nullptr) m->lifeMenu->OpenLifePopup();
    };

    RectTransform* coins =
        engine::CreateRect("Coins", top, {1, 0.5f}, {1, 0.5f}, {-20, 4}, {190, 64}, {1, 0.5f});
    engine::Image* plate = engine::CreateImage("Plate", coins, nullptr, {0, 0}, {190, 60},
                                               Color(0.2f, 0.1f, 0.32f, 0.35f));
    (void)plate;
    ui::MakeIcon("Coin", coins, "Icons/Coin", {-70, 0}, {64, 64});
    m->coinsTxt = ui::MakeLabel("Count", coins, 36, {20, 0}, {130, 56}, Color(1, 0.93f, 0.6f));

    // The logo: the game's name over a row of its balls.
    engine::ShadowText* logo =
        ui::MakeLabel("Logo", root, kLogoSize, {0, kLogoY}, {560, 150}, Color::white());
    logo->shadow->color = Color(0.3f, 0.1f, 0.4f, 0.6f);
    logo->SetText("Pellix");
    logo->SetGradient(ui::TitleTop(), ui::TitleBottom());
    const char* balls[] = {"Balls/Red", "Balls/Blue", "Balls/Green", "Balls/Yellow",
                           "Balls/Purple"};
    for (int i = 0; i < 5; ++i) {
        const float x = static_cast<float>(i - 2) * 74.0f;
        const float y = kBallsY + (i % 2 == 0 ? 0.0f : 14.0f);
        ui::MakeIcon("Ball", root, balls[i], {x, y}, {70, 70})->raycastTarget = false;
    }

    // The level card and the play button.
    ui::MakeCard("LevelCard", root, {0, kLevelCardY}, {kLevelCardW, kLevelCardH});
    m->levelTxt = ui::MakeLabel("Level", root, 64, {0, kLevelCardY + 30}, {kLevelCardW, 90});
    m->levelTxt->SetGradient(ui::TitleTop(), ui::TitleBottom());
    for (int i = 0; i < 3; ++i) {
        ui::MakeIcon("Star", root, "Icons/Star",
                     {static_cast<float>(i - 1) * 70.0f, kLevelCardY - 50}, {60, 60});
    }
    m->playBtn = ui::MakeButton("Play", root, "Buttons/Green", ui::Loc("play"), {0, kPlayY},
                                {kPlayW, kPlayH}, 56);
    m->playBtn->onClick = [m] { m->Play(); };

    m->lifeMenu = managerObject->AddComponent<LifeMenu>();
    m->lifeMenu->onChanged = [m] { m->Refresh(); };
    m->lifeMenu->onCoinsChanged = [m](int32_t) { m->Refresh(); };
    m->lifeMenu->createLifePopup = [] { return BuildLifePopupCanvas(); };
}

void MenuManager::Awake() {
    instance = this;
}

void MenuManager::Start() {
    InstallServices();
    Nimbrel::NimbrelManager::GA("Menu", "", "", 0);
    if (lifeMenu != nullptr) lifeMenu->Initialize();
    Refresh();
    // The first launch asks for the consent before anything can be played.
    if (!Nimbrel::GDPRConsent::HasConsent()) {
        Nimbrel::GDPRManager::Show();
        consentShown = true;
    }
}

void MenuManager::Refresh() {
    const int level = SaveManager::playerData ? SaveManager::playerData->level : 1;
    if (levelTxt != nullptr) {
        levelTxt->SetText(ui::LocWith("level", "{CURRENT LEVEL}", std::to_string(level)));
    }
    if (coinsTxt != nullptr) {
        coinsTxt->SetText(
            std::to_string(SaveManager::playerData ? SaveManager::playerData->coins : 0));
    }
    if (lifeMenu != nullptr) {
        if (livesTxt != nullptr) {
            livesTxt->SetText(lifeMenu->lifeCountShown ? lifeMenu->lifeCountText : "");
        }
        if (lifeTimerTxt != nullptr) lifeTimerTxt->SetText(lifeMenu->timerText);
    }
}

void MenuManager::Play() {
    if (Nimbrel::GDPRManager::showingGDPR) return;
    if (!Nimbrel::GDPRConsent::HasConsent()) {
        Nimbrel::GDPRManager::Show();
        consentShown = true;
        return;
    }
    if (SaveManager::playerData && SaveManager::playerData->lives <= 0) {
        SaveManager::CheckIfIndeedNoLife();
        if (SaveManager::playerData->lives <= 0 && !SaveManager::HasInfiniteLife()) {
            if (LifePopup::instance == nullptr && lifeMenu != nullptr) lifeMenu->OpenLifePopup();
            return;
        }
    }
    PlayBoardSound(AudioManager::Sounds::UI_TapBtn, 0.7f);
    engine::SceneManager::LoadScene("Board");
}

void MenuManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace pellix
