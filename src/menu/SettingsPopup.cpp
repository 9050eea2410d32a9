/*
 * Lets the player switch music and sound, choose a language and open the legal pages. Open builds
 * the controls and wires each to a method here; the toggles and SetLanguage change the stored
 * state first and then call RefreshIcons, which redraws from StaticData and the localization
 * rather than from state of its own. Texts are bound through the menu when there is one, so that a
 * language change reaches them while the popup is open.
 */
#include "menu/SettingsPopup.h"

#include "board/BoardSounds.h"
#include "engine/io/PreferenceStore.h"
#include "engine/loc/Localization.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/ShadowText.h"
#include "menu/MenuManager.h"
#include "services/Settings.h"
#include "services/gdpr/SystemBrowser.h"
#include "settings/StaticData.h"
#include "ui/Popup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

namespace {

constexpr float kPanelW = 480, kPanelH = 720;
constexpr float kTitleY = 300, kSwitchY = 185, kLanguageTitleY = 75, kLanguageY = -5;
// The language rows have room for two: the third would be centred at -5 - 2 * 84 = -173 and run
// into the link buttons at -205. Adding a fifth language means moving these positions.
constexpr float kLanguageStepY = -84, kLinksY = -205, kCloseY = -285;

// Without an audio player (a headless run) the switches are stored the way the player stores
// them, so the choice is the same when the player starts.
void ToggleStored(bool& flag, const char* key) {
    // The key's presence means "off", whatever its value. Turning music off writes "nomusic",
    // turning it on deletes the key, and a fresh installation without keys has both switches on.
    // The flag still holds the old state here and flips last.
    auto& prefs = engine::Preferences::Get();
    if (flag) {
        prefs.SetInt(key, 1);
    } else {
        prefs.DeleteKey(key);
    }
    flag = !flag;
}

bool OpenPage(const std::string& url) {
    if (MenuManager::services.openUrl) return MenuManager::services.openUrl(url);
    return Nimbrel::SystemBrowser::Open(url);
}

}  // namespace

void SettingsPopup::Awake() {
    instance = this;
}

void SettingsPopup::OnDestroy() {
    if (instance == this) instance = nullptr;
}

SettingsPopup* SettingsPopup::Open(MenuManager* menu) {
    // With no audio player the flags are read from the same keys ToggleStored writes. This has to
    // come before RefreshIcons below, which picks the icons from them.
    if (AudioManager::instance == nullptr) {
        StaticData::hasMusic = !engine::Preferences::Get().HasKey("nomusic");
        StaticData::hasSound = !engine::Preferences::Get().HasKey("nosound");
    }
    ui::Popup p = ui::MakePopup({.name = "SettingsPopup", .size = {kPanelW, kPanelH}});
    auto* s = p.root->AddComponent<SettingsPopup>();
    s->menuManager = menu;
    s->animator = p.animator;
    // The term is captured by value because the inner lambda can be called long after Open has
    // returned. Without a menu the text is set once, directly.
    auto bind = [menu](engine::ShadowText* label, std::string term) {
        if (menu != nullptr) {
            menu->BindLoc(label, [term] { return ui::Loc(term); });
        } else {
            label->SetText(ui::Loc(term));
        }
    };
    engine::ShadowText* title =
        ui::MakeLabel("Title", p.panel, 56, {0, kTitleY}, {kPanelW - 40, 80});
    title->SetGradient(ui::TitleTop(), ui::TitleBottom());
    bind(title, "settings");

    // Music and sound: round buttons showing their state.
    engine::Button* music =
        ui::MakeButton("Music", p.panel, "Buttons/Blue", "", {-90, kSwitchY}, {120, 110});
    s->musicIcon = ui::MakeIcon("Icon", music->transform(), "Flow/Music", {0, 4}, {72, 72});
    // The icon lies on top of its button, so it is taken out of hit testing and taps go to the
    // button.
    s->musicIcon->raycastTarget = false;
    music->onClick = [s] { s->ToggleMusic(); };
    engine::Button* sound =
        ui::MakeButton("Sound", p.panel, "Buttons/Blue", "", {90, kSwitchY}, {120, 110});
    s->soundIcon = ui::MakeIcon("Icon", sound->transform(), "Flow/Sound", {0, 4}, {72, 72});
    s->soundIcon->raycastTarget = false;
    sound->onClick = [s] { s->ToggleSound(); };

    engine::ShadowText* langTitle = ui::MakeLabel(
        "LanguageTitle", p.panel, 34, {0, kLanguageTitleY}, {kPanelW - 60, 56}, ui::Ink());
    langTitle->shadow->color = engine::Color(0, 0, 0, 0);
    bind(langTitle, "language");
    // Two columns of the shipped languages, each named in its own language.
    const auto& languages = engine::Localization::Get().Languages();
    for (size_t i = 0; i < languages.size(); ++i) {
        const std::string code = languages[i];
        // Even indices go left, odd ones right, and i / 2 is the row: index 0 lands at (-105, -5),
        // 1 at (105, -5), 2 at (-105, -89) and 3 at (105, -89).
        const float x = i % 2 == 0 ? -105.0f : 105.0f;
        const float y = kLanguageY + kLanguageStepY * static_cast<float>(i / 2);
        engine::Button* b = ui::MakeButton("Language", p.panel, "Buttons/Orange",
                                           engine::Localization::Get().TextIn(code, "languageName"),
                                           {x, y}, {200, 74}, 32);
        b->onClick = [s, code] { s->SetLanguage(code); };
        // Kept in the order of Languages(), because RefreshIcons pairs buttons and languages by
        // index. Skipping a language in this loop would light the wrong button.
        s->languageButtons.push_back(b);
    }

    engine::Button* terms = ui::MakeButton("Terms", p.panel, "Buttons/Blue", ui::Loc("terms"),
                                           {-105, kLinksY}, {200, 70}, 26);
    terms->onClick = [s] { s->Terms(); };
    engine::Button* privacy = ui::MakeButton("Privacy", p.panel, "Buttons/Blue", ui::Loc("privacy"),
                                             {105, kLinksY}, {200, 70}, 26);
    privacy->onClick = [s] { s->Privacy(); };
    engine::Button* close = ui::MakeButton("Close", p.panel, "Buttons/Green", ui::Loc("close"),
                                           {0, kCloseY}, {220, 84}, 38);
    close->onClick = [s] { s->CloseSettings(); };
    // MakeButton has already set these captions once; binding them as well lets them follow a
    // language change, like the title.
    for (auto [button, term] :
         {std::pair{terms, "terms"}, std::pair{privacy, "privacy"}, std::pair{close, "close"}}) {
        if (auto* caption = button->GetComponentInChildren<engine::ShadowText>())
            bind(caption, term);
    }
    // The icons were created with the "on" pictures and the language buttons all in orange, so the
    // real state is applied before the popup opens.
    s->RefreshIcons();
    p.animator->Open(1.0f / 3.0f);
    return s;
}

void SettingsPopup::RefreshIcons() {
    if (musicIcon != nullptr) {
        musicIcon->sprite = ui::Sprite(StaticData::hasMusic ? "Flow/Music" : "Flow/NoMusic");
    }
    if (soundIcon != nullptr) {
        soundIcon->sprite = ui::Sprite(StaticData::hasSound ? "Flow/Sound" : "Flow/NoSound");
    }
    const std::string& current = engine::Localization::Get().CurrentLanguage();
    const auto& languages = engine::Localization::Get().Languages();
    // Bounded by both lists, so neither is read past its end should their lengths differ.
    for (size_t i = 0; i < languageButtons.size() && i < languages.size(); ++i) {
        // The language in use is the lit (green) one.
        if (auto* img = languageButtons[i]->GetComponent<engine::Image>()) {
            img->sprite = ui::Sprite(languages[i] == current ? "Buttons/Green" : "Buttons/Orange");
        }
    }
}

void SettingsPopup::ToggleMusic() {
    if (AudioManager::instance != nullptr) {
        AudioManager::instance->ToggleMusic();
    } else {
        ToggleStored(StaticData::hasMusic, "nomusic");
    }
    // Must follow the toggle, since the icon is chosen from the flag as it stands now.
    RefreshIcons();
    PlayBoardSound(AudioManager::Sounds::UI_TapBtn, 0.7f);
}

void SettingsPopup::ToggleSound() {
    if (AudioManager::instance != nullptr) {
        AudioManager::instance->ToggleSound();
    } else {
        ToggleStored(StaticData::hasSound, "nosound");
    }
    RefreshIcons();
    PlayBoardSound(AudioManager::Sounds::UI_TapBtn, 0.7f);
}

void SettingsPopup::SetLanguage(const std::string& language) {
    auto& loc = engine::Localization::Get();
    // An unknown language code is ignored and leaves the current language, the texts and the
    // buttons as they were.
    if (!loc.HasLanguage(language)) return;
    loc.SetLanguageOverride(language);
    loc.SetLanguage(language);
    PlayBoardSound(AudioManager::Sounds::UI_TapBtn, 0.7f);
    // The language is already switched here, so the menu's labels and the lit button both pick up
    // the new one.
    if (menuManager != nullptr) menuManager->Relocalize();
    RefreshIcons();
}

void SettingsPopup::CloseSettings() {
    if (closing) return;
    closing = true;
    PlayBoardSound(AudioManager::Sounds::UI_Close, 0.7f);
    // The root is fetched now and captured, so the callback that destroys it after the animation
    // does not go through this component. The closing flag keeps a second tap from starting
    // another close.
    engine::GameObject* root = gameObject();
    animator->Close(1.0f / 3.0f, [root] { engine::Destroy(root); });
}

// The address is read from the settings at the moment of the tap, and the popup stays open behind
// the page.
void SettingsPopup::Privacy() {
    OpenPage(Nimbrel::Settings::Current().privacyUrl);
}

void SettingsPopup::Terms() {
    OpenPage(Nimbrel::Settings::Current().termsUrl);
}

}  // namespace pellix
