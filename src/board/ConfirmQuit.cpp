/*
 * Builds the popup that asks the player to confirm leaving a level, and carries out the answer.
 * ShowConfirmQuit assembles it in code and wires its two buttons, then PopIn fades and scales it
 * in. Close removes only this popup and leaves the pause menu standing; Quit marks the game lost
 * and hands over to LoseManager.
 */
#include "board/ConfirmQuit.h"

#include "board/BoardSounds.h"
#include "board/FlowUI.h"
#include "board/GameManager.h"
#include "board/LoseManager.h"
#include "board/PauseManager.h"
#include "data/SaveManager.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"

namespace pellix {

using engine::Color;

namespace {

constexpr float kPanelW = 420, kPanelH = 480;
constexpr float kTitleY = 165, kTitleSize = 50;
constexpr float kBodyY = 40;
constexpr float kQuitY = -90, kQuitW = 280, kQuitH = 90;
constexpr float kCloseY = -180, kCloseW = 220, kCloseH = 70;
constexpr float kRowH = 60;

}  // namespace

// pause may be null: Close and Quit then skip the pause menu and deal with the popup alone. The
// returned component lives only as long as its game object, which either button ends.
ConfirmQuit* ConfirmQuit::ShowConfirmQuit(PauseManager* pause) {
    flowui::PopupFrame f = flowui::MakePopup("ConfirmQuit", {kPanelW, kPanelH},
                                             pause != nullptr ? pause->transform() : nullptr);
    auto* c = f.root->AddComponent<ConfirmQuit>();
    c->pauseManager = pause;
    c->bgConfirmQuitImg = f.backdrop;
    c->popupConfirmQuitRect = f.panel;
    // PopIn reads this curve for the scale, so it is copied before the routine starts.
    if (GameManager::instance != nullptr) c->bloopPopupAC = GameManager::instance->bloopPopupAC;
    engine::Transform* p = f.panel;

    c->descrTxt = flowui::MakeLabel("Title", p, kTitleSize, {0, kTitleY}, {kPanelW - 40, 80});
    c->descrTxt->SetGradient(flowui::TitleTop(), flowui::TitleBottom());

    c->loseLifeGO = engine::CreateRect("LoseLife", p, {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject();
    flowui::MakeIcon("Heart", c->loseLifeGO->transform(), "Icons/Heart", {0, kBodyY + 10},
                     {110, 110});
    engine::ShadowText* minus =
        flowui::MakeLabel("Minus", c->loseLifeGO->transform(), 40, {0, kBodyY + 14}, {110, 60});
    minus->SetText("-1");
    c->achievementsGO =
        engine::CreateRect("Achievements", p, {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject();
    c->rowTemplate = engine::CreateRect("Row", c->achievementsGO->transform(), {0.5f, 0.5f},
                                        {0.5f, 0.5f}, {0, kBodyY + 40}, {300, kRowH});

    // Description first: it reads the lives and the events.
    c->description = flowui::Loc(SaveManager::HasInfiniteLife() ? c->sureLoc : c->loseLifeLoc);
    c->descrTxt->SetText(c->description);
    GameManager* gm = GameManager::instance;
    // With no GameManager the list stays empty, which selects the heart body below.
    c->rowsShown = gm != nullptr ? AchievementRows(gm->_GameData, LastChanceManager::IsEventRunning)
                                 : std::vector<AchievementRow>{};
    for (size_t i = 0; i < c->rowsShown.size(); ++i) {
        // Rows stack downwards from y = 80 in steps of 60, so the second one sits at 20.
        engine::RectTransform* row =
            engine::CreateRect("Row", c->achievementsGO->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                               {0, kBodyY + 40 - kRowH * static_cast<float>(i)}, {300, kRowH});
        engine::ShadowText* label =
            flowui::MakeLabel("Count", row, 32, {40, 0}, {200, kRowH}, Color(0.42f, 0.22f, 0.12f));
        label->SetText("+" + std::to_string(c->rowsShown[i].count));
    }
    engine::Destroy(c->rowTemplate->gameObject());
    c->rowTemplate = nullptr;
    // Exactly one body is active: the achievement rows when there are any, otherwise the heart
    // with its -1.
    const bool rows = !c->rowsShown.empty();
    c->achievementsGO->SetActive(rows);
    c->loseLifeGO->SetActive(!rows);

    engine::Button* quit = flowui::MakeButton("Quit", p, "Buttons/Red", flowui::Loc("quit"),
                                              {0, kQuitY}, {kQuitW, kQuitH}, 40);
    // The handler keeps a raw pointer to the popup, so the button must not outlive it.
    quit->onClick = [c] { c->Quit(); };
    engine::Button* close = flowui::MakeButton("Close", p, "Buttons/Green", flowui::Loc("resume"),
                                               {0, kCloseY}, {kCloseW, kCloseH}, 32);
    close->onClick = [c] { c->Close(); };
    c->StartRoutine(c->PopIn());
    return c;
}

// t grows by 3 per second, so the pop takes about a third of a second at any frame rate.
engine::Routine ConfirmQuit::PopIn() {
    for (float t = 0.0f; t < 1.0f; t += 3.0f * engine::Time::deltaTime()) {
        if (bgConfirmQuitImg != nullptr) bgConfirmQuitImg->color = flowui::Shade(t * 0.5f);
        const float s = bloopPopupAC.Evaluate(t);
        if (popupConfirmQuitRect != nullptr) popupConfirmQuitRect->SetLocalScale({s, s, 1});
        co_await engine::NextFrame();
    }
    // The loop ends without drawing t = 1, so the resting shade and scale are set here; otherwise
    // the panel would stay at the last sampled size.
    if (bgConfirmQuitImg != nullptr) bgConfirmQuitImg->color = flowui::Shade(0.5f);
    if (popupConfirmQuitRect != nullptr) popupConfirmQuitRect->SetLocalScale({1, 1, 1});
}

void ConfirmQuit::Close() {
    PlayBoardSound(AudioManager::Sounds::UI_TapBtn, 0.7f);
    // The pause menu's pointer is cleared along with the popup, so it does not refer to a
    // destroyed object.
    if (pauseManager != nullptr) pauseManager->confirmQuit = nullptr;
    engine::Destroy(gameObject());
}

void ConfirmQuit::Quit() {
    PlayBoardSound(AudioManager::Sounds::UI_TapBtn, 0.7f);
    // The flag is raised before the lose screen exists; Bot::Think, for one, makes no more taps
    // once it is set.
    if (GameManager::instance != nullptr) GameManager::instance->gameLost = true;
    LoseManager* lose = LoseManager::Create();
    lose->Initialize(true);
    if (pauseManager != nullptr) {
        // The pause menu's transform was handed to MakePopup, so its object is the one destroyed;
        // without a pause menu the popup destroys its own.
        engine::Destroy(pauseManager->gameObject());
    } else {
        engine::Destroy(gameObject());
    }
}

}  // namespace pellix
