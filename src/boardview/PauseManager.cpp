/*
 * Builds the pause popup, wires its buttons, and hands control back to the board when the player
 * resumes. Create does everything in one go: it registers the instance, draws the widgets and
 * starts the pop-in, whose end sets canClose. Until then Continue ignores presses, while the
 * switches and Quit already respond. The sound and music state lives in StaticData, and SetIcons
 * copies it to the icons after each change.
 */
#include "boardview/PauseManager.h"

#include "board/BoardSounds.h"
#include "board/GameManager.h"
#include "boardview/ConfirmQuit.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "settings/StaticData.h"
#include "ui/Popup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::Color;

namespace {

constexpr float kPopInSeconds = 1.0f / 3.0f;
constexpr float kPanelW = 430, kPanelH = 540;
constexpr float kTitleY = 200, kTitleSize = 60;
constexpr float kSwitchY = 100, kSwitchGap = 150, kSwitchSize = 104;
constexpr float kResumeY = -90, kResumeW = 300, kResumeH = 96;
constexpr float kQuitY = -192, kQuitW = 220, kQuitH = 66;

}  // namespace

PauseManager* PauseManager::Create(GameManager* gm) {
    ui::Popup f = ui::MakePopup({.name = "PausePopup", .size = {kPanelW, kPanelH}});
    auto* m = f.root->AddComponent<PauseManager>();
    instance = m;
    m->gm = gm;
    m->bgImg = f.backdrop;
    m->popupRect = f.panel;
    m->popIn = f.animator;
    engine::Transform* p = f.panel;

    engine::ShadowText* title =
        ui::MakeLabel("Title", p, kTitleSize, {0, kTitleY}, {kPanelW - 40, 80});
    title->SetText(ui::Loc("pause"));
    title->SetGradient(ui::TitleTop(), ui::TitleBottom());

    m->soundSprite = ui::Sprite("Flow/Sound");
    m->noSoundSprite = ui::Sprite("Flow/NoSound");
    m->musicSprite = ui::Sprite("Flow/Music");
    m->noMusicSprite = ui::Sprite("Flow/NoMusic");
    const char* captions[2] = {"sound", "music"};
    for (int i = 0; i < 2; ++i) {
        // The switches sit at x = -75 and x = 75, each 104 wide, so 46 stays free between them.
        const float x = (i == 0 ? -0.5f : 0.5f) * kSwitchGap;
        engine::Button* b = ui::MakeButton(i == 0 ? "Sound" : "Music", p, "Buttons/Blue", "",
                                           {x, kSwitchY}, {kSwitchSize, kSwitchSize});
        // Created without a picture; SetIcons supplies it below, once both icons exist.
        engine::Image* icon =
            engine::CreateImage("Icon", b->transform(), nullptr, {0, 4}, {72, 72});
        // Lets a press on the icon reach the button under it.
        icon->raycastTarget = false;
        engine::ShadowText* cap =
            ui::MakeLabel("Name", p, 26, {x, kSwitchY - 76}, {150, 40}, Color(0.42f, 0.22f, 0.12f));
        cap->SetText(ui::Loc(captions[i]));
        if (i == 0) {
            m->soundIcon = icon;
            b->onClick = [m] { m->ToggleSound(); };
        } else {
            m->musicIcon = icon;
            b->onClick = [m] { m->ToggleMusic(); };
        }
    }
    engine::Button* resume = ui::MakeButton("Resume", p, "Buttons/Green", ui::Loc("resume"),
                                            {0, kResumeY}, {kResumeW, kResumeH}, 44);
    resume->onClick = [m] { m->Continue(); };
    engine::Button* quit = ui::MakeButton("Quit", p, "Buttons/Red", ui::Loc("quit"), {0, kQuitY},
                                          {kQuitW, kQuitH}, 32);
    quit->onClick = [m] { m->Quit(); };

    m->SetIcons();
    PlayBoardSound(AudioManager::Sounds::UI_Popup, 0.7f);
    // The curve goes in before Open so that this opening uses it.
    m->popIn->curve = m->bumpUIAC;
    m->popIn->Open(kPopInSeconds, [m] { m->canClose = true; });
    return m;
}

// Reads the flags afresh, so it has to run after a toggle and not before it.
void PauseManager::SetIcons() {
    if (soundIcon != nullptr)
        soundIcon->sprite = StaticData::hasSound ? soundSprite : noSoundSprite;
    if (musicIcon != nullptr)
        musicIcon->sprite = StaticData::hasMusic ? musicSprite : noMusicSprite;
}

// Resumes the board. A press during the pop-in, the first third of a second, does nothing and has
// to be repeated.
void PauseManager::Continue() {
    if (!canClose) return;
    if (gm != nullptr) {
        // Both flags are cleared together, so the board is never left running with the popup still
        // marked as open.
        gm->gamePaused = false;
        gm->pausePopupOpen = false;
    }
    PlayBoardSound(AudioManager::Sounds::UI_Close, 0.7f);
    engine::Destroy(gameObject());
    // Cleared at once, without relying on when OnDestroy runs, so a check right after this sees no
    // popup.
    if (instance == this) instance = nullptr;
}

// Leaves the pause popup open and the board paused; the confirmation takes over from here.
void PauseManager::Quit() {
    PlayBoardSound(AudioManager::Sounds::UI_TapBtn, 0.7f);
    // One confirmation at a time. Nothing in this class resets the pointer, so another can open
    // only after something else has set it to null.
    if (confirmQuit == nullptr) confirmQuit = ConfirmQuit::ShowConfirmQuit(this);
}

// The audio manager does the switching when there is one; otherwise the flag is flipped directly,
// so the switch works without audio.
void PauseManager::ToggleSound() {
    if (AudioManager::instance != nullptr) {
        AudioManager::instance->ToggleSound();
    } else {
        StaticData::hasSound = !StaticData::hasSound;
    }
    SetIcons();
    PlayBoardSound(AudioManager::Sounds::UI_TapBtn, 0.7f);
}

// Follows the same steps as ToggleSound, for the music flag.
void PauseManager::ToggleMusic() {
    if (AudioManager::instance != nullptr) {
        AudioManager::instance->ToggleMusic();
    } else {
        StaticData::hasMusic = !StaticData::hasMusic;
    }
    SetIcons();
    PlayBoardSound(AudioManager::Sounds::UI_TapBtn, 0.7f);
}

void PauseManager::OnDestroy() {
    // Does nothing after Continue, which has already cleared the pointer; it matters when the
    // popup is destroyed another way.
    if (instance == this) instance = nullptr;
}

}  // namespace pellix
