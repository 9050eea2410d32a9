#pragma once
// The "Menu" scene, the game's home screen: the level to play, the lives with their refill
// countdown, the coins and the play button. Its set-up puts the services in place once per
// process and, on the first launch, asks for the consent before anything can be played.
#include <string>

#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class Button;
class Image;
class RectTransform;
class ShadowText;
}  // namespace pellix::engine

namespace pellix {

class LifeMenu;

class MenuManager : public engine::Behaviour {
public:
    static constexpr const char* kName = "Menu";
    static inline MenuManager* instance = nullptr;
    // The services' data folder (empty: the services keep everything in memory); set before
    // the first home screen.
    static inline std::string dataFolder;

    // Registers the scene's builder with the SceneManager.
    static void Register();
    static void Build();

    LifeMenu* lifeMenu = nullptr;
    engine::ShadowText* levelTxt = nullptr;
    engine::ShadowText* livesTxt = nullptr;
    engine::ShadowText* lifeTimerTxt = nullptr;
    engine::ShadowText* coinsTxt = nullptr;
    engine::Button* playBtn = nullptr;
    bool consentShown = false;  // the consent popup was opened by this home screen

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The play button: the consent first (first launch), then the lives, then the board.
    void Play();
    // Copies the lives display and the coins into the labels.
    void Refresh();

    // Puts the services in place (frame hook, facade) once per process.
    static void InstallServices();
};

}  // namespace pellix
