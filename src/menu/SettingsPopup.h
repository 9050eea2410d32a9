#pragma once
// The settings of the home screen: the music and sound switches (stored as "nomusic" and
// "nosound" by the audio player), the language, chosen from the languages the game ships and
// stored under "language", and the links to the terms and the privacy policy.
#include <string>
#include <vector>

#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class Button;
class Image;
class PopupAnimator;
}  // namespace pellix::engine

namespace pellix {

class MenuManager;

class SettingsPopup : public engine::Behaviour {
public:
    static inline SettingsPopup* instance = nullptr;

    engine::Image* musicIcon = nullptr;
    engine::Image* soundIcon = nullptr;
    std::vector<engine::Button*> languageButtons;  // one per shipped language, table order
    engine::PopupAnimator* animator = nullptr;
    MenuManager* menuManager = nullptr;
    bool closing = false;

    static SettingsPopup* Open(MenuManager* menu);

    void ToggleMusic();
    void ToggleSound();
    // Shows the game in `language` from now on and remembers the choice.
    void SetLanguage(const std::string& language);
    void CloseSettings();
    void Privacy();
    void Terms();
    void RefreshIcons();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace pellix
