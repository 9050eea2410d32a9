/*
 * Builds the popup that asks the player to confirm leaving a level, then either dismisses it or
 * turns the level into a loss. ShowConfirmQuit does all the setup in one pass: it collects the
 * progress rows, fills the panel and wires the two buttons to Close and Quit. The popup hangs
 * under the pause popup when there is one, and that link decides the cleanup: Close removes only
 * the confirmation, while Quit removes the pause popup and the confirmation with it.
 */
#include "boardview/ConfirmQuit.h"

#include "board/BoardSounds.h"
#include "board/GameManager.h"
#include "boardview/LoseManager.h"
#include "boardview/PauseManager.h"
#include "data/SaveManager.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "ui/Popup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::Color;

namespace {

constexpr float kPopInSeconds = 1.0f / 3.0f;
constexpr float kPanelW = 420, kPanelH = 480;
constexpr float kTitleY = 165, kTitleSize = 40;
constexpr float kBodyY = 40;
constexpr float kResumeY = -90, kResumeW = 280, kResumeH = 90;
constexpr float kQuitY = -180, kQuitW = 200, kQuitH = 64;
constexpr float kRowH = 60;

}  // namespace

// A null pause is allowed: the popup is then made without a parent and removes itself on both
// paths.
ConfirmQuit* ConfirmQuit::ShowConfirmQuit(PauseManager* pause) {
    ui::Popup f = ui::MakePopup({.name = "ConfirmQuit",
                                 .size = {kPanelW, kPanelH},
                                 .parent = pause != nullptr ? pause->transform() : nullptr});
    auto* c = f.root->AddComponent<ConfirmQuit>();
    c->pauseManager = pause;
    c->bgConfirmQuitImg = f.backdrop;
    c->popupConfirmQuitRect = f.panel;
    c->popIn = f.animator;
    // Without a game manager the curve keeps its default from the class.
    if (GameManager::instance != nullptr) c->bloopPopupAC = GameManager::instance->bloopPopupAC;
    engine::Transform* p = f.panel;

    c->descrTxt = ui::MakeLabel("Title", p, kTitleSize, {0, kTitleY}, {kPanelW - 40, 80});
    c->descrTxt->SetGradient(ui::TitleTop(), ui::TitleBottom());

    // Anchored to all four corners with no extra size, so it covers the whole panel and its
    // children use the same coordinates as the panel's. The achievements group below is set up the
    // same way.
    c->loseLifeGO = engine::CreateRect("LoseLife", p, {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject();
    ui::MakeIcon("Heart", c->loseLifeGO->transform(), "Icons/Heart", {0, kBodyY + 10}, {110, 110});
    engine::ShadowText* minus =
        ui::MakeLabel("Minus", c->loseLifeGO->transform(), 40, {0, kBodyY + 14}, {110, 60});
    minus->SetText("-1");
    c->achievementsGO =
        engine::CreateRect("Achievements", p, {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject();
    c->rowTemplate = engine::CreateRect("Row", c->achievementsGO->transform(), {0.5f, 0.5f},
                                        {0.5f, 0.5f}, {0, kBodyY + 40}, {300, kRowH});

    // Description first: it reads the lives and the events.
    c->description = ui::Loc(SaveManager::HasInfiniteLife() ? c->sureLoc : c->loseLifeLoc);
    c->descrTxt->SetText(c->description);
    GameManager* gm = GameManager::instance;
    // With no game manager there is no attempt to read, so the list stays empty and the heart is
    // shown instead.
    c->rowsShown = gm != nullptr ? AchievementRows(gm->_GameData, LastChanceManager::IsEventRunning)
                                 : std::vector<AchievementRow>{};
    for (size_t i = 0; i < c->rowsShown.size(); ++i) {
        // Rows go downwards from y = 80 in steps of 60: the first at 80, the second at 20.
        engine::RectTransform* row =
            engine::CreateRect("Row", c->achievementsGO->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                               {0, kBodyY + 40 - kRowH * static_cast<float>(i)}, {300, kRowH});
        if (!c->rowsShown[i].icon.empty()) {
            ui::MakeIcon("Icon", row, c->rowsShown[i].icon.c_str(), {-90, 0},
                         {kRowH - 4, kRowH - 4});
        }
        engine::ShadowText* label =
            ui::MakeLabel("Count", row, 32, {40, 0}, {200, kRowH}, Color(0.42f, 0.22f, 0.12f));
        label->SetText("+" + std::to_string(c->rowsShown[i].count));
    }
    // The rows above are built from constants, so the template is not needed and would only remain
    // as an empty object.
    engine::Destroy(c->rowTemplate->gameObject());
    c->rowTemplate = nullptr;
    const bool rows = !c->rowsShown.empty();
    // Exactly one of the two groups is visible: the progress rows if there are some, otherwise the
    // heart with its -1.
    c->achievementsGO->SetActive(rows);
    c->loseLifeGO->SetActive(!rows);

    // Keeping on playing is the safe choice and the prominent one; giving the level up stays a
    // smaller button below it.
    engine::Button* close = ui::MakeButton("Close", p, "Buttons/Green", ui::Loc("resume"),
                                           {0, kResumeY}, {kResumeW, kResumeH}, 40);
    close->onClick = [c] { c->Close(); };
    engine::Button* quit = ui::MakeButton("Quit", p, "Buttons/Red", ui::Loc("quit"), {0, kQuitY},
                                          {kQuitW, kQuitH}, 30);
    quit->onClick = [c] { c->Quit(); };
    // The curve must be in place before Open starts the animation.
    c->popIn->curve = c->bloopPopupAC;
    c->popIn->Open(kPopInSeconds);
    return c;
}

void ConfirmQuit::Close() {
    PlayBoardSound(AudioManager::Sounds::UI_TapBtn, 0.7f);
    // Clears the pause popup's pointer first, so it does not keep one to a destroyed confirmation.
    if (pauseManager != nullptr) pauseManager->confirmQuit = nullptr;
    engine::Destroy(gameObject());
}

void ConfirmQuit::Quit() {
    PlayBoardSound(AudioManager::Sounds::UI_TapBtn, 0.7f);
    // Marks the level as lost before the lose popup is created and set up.
    if (GameManager::instance != nullptr) GameManager::instance->gameLost = true;
    LoseManager* lose = LoseManager::Create();
    lose->Initialize(true);
    if (pauseManager != nullptr) {
        // This popup is a child of the pause popup, so destroying the parent removes both.
        engine::Destroy(pauseManager->gameObject());
    } else {
        engine::Destroy(gameObject());
    }
}

}  // namespace pellix
