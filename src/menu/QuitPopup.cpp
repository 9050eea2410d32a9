/*
 * Asks the player to confirm leaving the game. Open builds the popup, registers its texts with the
 * menu when there is one, and wires the two buttons to Quit and Cancel. Both share the closing
 * flag, so whichever is tapped first wins and later taps do nothing.
 */
#include "menu/QuitPopup.h"

#include "board/BoardSounds.h"
#include "data/SaveManager.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/ShadowText.h"
#include "menu/MenuManager.h"
#include "ui/Popup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

namespace {
constexpr float kPanelW = 440, kPanelH = 360;
}

void QuitPopup::Awake() {
    instance = this;
}

void QuitPopup::OnDestroy() {
    if (instance == this) instance = nullptr;
}

QuitPopup* QuitPopup::Open(MenuManager* menu) {
    ui::Popup p = ui::MakePopup({.name = "QuitPopup", .size = {kPanelW, kPanelH}});
    auto* q = p.root->AddComponent<QuitPopup>();
    q->menuManager = menu;
    q->animator = p.animator;
    engine::ShadowText* title = ui::MakeLabel("Title", p.panel, 54, {0, 110}, {kPanelW - 40, 80});
    title->SetGradient(ui::TitleTop(), ui::TitleBottom());
    engine::ShadowText* sure =
        ui::MakeLabel("Sure", p.panel, 36, {0, 20}, {kPanelW - 60, 70}, ui::Ink());
    sure->shadow->color = engine::Color(0, 0, 0, 0);
    title->SetText(ui::Loc("quit"));
    sure->SetText(ui::Loc("sure"));
    // The lambdas look the text up anew on each call, so a label does not stay tied to the
    // language the popup was opened in.
    if (menu != nullptr) {
        menu->BindLoc(title, [] { return ui::Loc("quit"); });
        menu->BindLoc(sure, [] { return ui::Loc("sure"); });
    }
    // Staying is the safe choice: the larger button; quitting is the smaller one beside it.
    engine::Button* quit = ui::MakeButton("Quit", p.panel, "Buttons/Red", ui::Loc("quit"),
                                          {-125, -100}, {150, 70}, 30);
    quit->onClick = [q] { q->Quit(); };
    engine::Button* cancel = ui::MakeButton("Cancel", p.panel, "Buttons/Green", ui::Loc("cancel"),
                                            {75, -100}, {230, 96}, 40);
    cancel->onClick = [q] { q->Cancel(); };
    p.animator->Open(1.0f / 3.0f);
    return q;
}

void QuitPopup::Cancel() {
    if (closing) return;
    closing = true;
    PlayBoardSound(AudioManager::Sounds::UI_Close, 0.7f);
    engine::GameObject* root = gameObject();
    // The object is destroyed only in the callback of the closing animation. The callback holds
    // the root object, so it needs nothing from this component.
    animator->Close(1.0f / 3.0f, [root] { engine::Destroy(root); });
}

void QuitPopup::Quit() {
    if (closing) return;
    // Quit starts no closing animation and never resets this flag, so the popup stays up and
    // ignores further taps until the application ends.
    closing = true;
    // Everything the player has is on disk before the process goes.
    if (SaveManager::playerData) SaveManager::SavePlayerData();
    if (MenuManager::services.quitApplication) {
        MenuManager::services.quitApplication();
    } else {
        engine::Engine::RequestQuit();
    }
}

}  // namespace pellix
