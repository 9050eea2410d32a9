#pragma once
// The controller of the home scene ("Menu"), the game's entry scene: it prepares the process
// (settings, player record, services, lives), sends a first-time player to "FirstOpen", picks
// the variant (the animal placeholder or the spinning ball), shows level, coins, star-chest
// progress and the pet-chest goal, plays the star flight after won levels and then shows the
// day's popups one at a time through its queue. It also runs the play button, the back key, the
// chest slots and the flight of claimed rewards. Other parts reach it through `instance` (a live
// instance means the home screen is showing) and hand their work over through `services`.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"
#include "engine/ui/Curve.h"
#include "menu/MenuServices.h"

namespace pellix::engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class ShadowText;
class Transform;
}  // namespace pellix::engine

namespace pellix::ui {
class Counter;
}

namespace pellix::animal {
class AnimalFigure;
}

namespace pellix {

class AnimalPicker;
class LifeMenu;
class NavigationBar;
class WidgetManager;
struct GameSettings;

class MenuManager : public engine::Behaviour {
public:
    static constexpr const char* kName = "Menu";
    static constexpr const char* kHasMetaKey = "hasmeta";
    static constexpr const char* kHasRatedKey = "hasRated";
    static inline MenuManager* instance = nullptr;
    // The services' data folder (empty: the services keep everything in memory); set before
    // the first home screen.
    static inline std::string dataFolder;
    // The hand-over to the other parts of the meta game; empty entries do the plain thing.
    static inline MenuServices services;

    using PopupType = MenuPopupType;
    using Popup = MenuPopup;

    // Registers the scene's builder with the SceneManager.
    static void Register();
    // Builds the home screen in the active scene and runs its set-up.
    static void Build();
    // Puts the services in place (frame hook, facade) once per process.
    static void InstallServices();

    // --- State ---
    std::vector<Popup> popupQueues;  // pending, oldest first
    engine::RoutineId popupQueueRunner;
    // The popup being shown; the queue waits while it exists. A weak reference: a popup the
    // back key or a scene change destroyed simply reads as gone.
    engine::WeakRef<engine::GameObject> currentPopup;
    engine::Vector2 screenPx{0, 0};
    engine::Vector2 screenSizeUI{0, 0};  // (1400 × width / height, 1400)
    engine::Vector3 eulerBall{0, 0, 0};
    engine::Vector3 rotateSpeed{20, 20, 20};   // degrees per second about each axis
    GameSettings* gameSettings = nullptr;      // the scene's settings record
    std::string levelLoc = "level";            // holds "{CURRENT LEVEL}"
    std::string reachLevelLoc = "reachLevel";  // holds "{LEVEL}"
    // The popup of rewards granted but never shown, opened at start; the queue waits for it.
    engine::WeakRef<engine::GameObject> pendingRewardsPopup;
    engine::WeakRef<engine::GameObject> openStarChest;
    engine::WeakRef<engine::GameObject> unlockPetChest;
    engine::Curve bumpUIAC = engine::Curve::PopIn();
    engine::Curve coinWonAC = engine::Curve::SmoothInOut();  // 0 → 1 across a flight
    // Set-up sent the player to the first-launch scene; nothing else of this scene runs.
    bool sentToFirstOpen = false;
    // The star flight was started at set-up with (count, from); -1 when none ran.
    int32_t starAnimationCount = -1;
    int32_t starAnimationFrom = -1;
    // The label texts as last set (tests and screen readers read these).
    std::string levelText;
    std::string starCountText;
    std::string goalText;
    float starProgress = 0;  // the progress bar's share of its full width, 0-1

    // --- Screen elements (made by Build) ---
    engine::RectTransform* homeRect = nullptr;  // the home screen, between shop and animals
    engine::ShadowText* levelTxt = nullptr;
    engine::ShadowText* starCountTxt = nullptr;
    engine::Image* starBar = nullptr;   // the fill, its parent is the full bar
    engine::Image* starIcon = nullptr;  // the star at the bar's left end: flying stars land here
    engine::RectTransform* fxLayer = nullptr;  // over the home screen: flying rewards, sparks
    engine::RectTransform* starChestSlot = nullptr;
    engine::RectTransform* petChestSlot = nullptr;
    engine::ShadowText* goalTxt = nullptr;
    ui::Counter* coinsCounter = nullptr;
    ui::Counter* livesCounter = nullptr;          // shows the refill countdown or "Full"
    engine::ShadowText* livesCountTxt = nullptr;  // the number of lives, on the heart
    engine::Image* coinIcon = nullptr;            // the top bar's coin: flying coins land here
    engine::Image* heartIcon = nullptr;           // the top bar's heart
    engine::Button* playBtn = nullptr;
    engine::RectTransform* playParticles = nullptr;  // the marker above the play button
    engine::RectTransform* ballContainer = nullptr;  // simple variant
    engine::RectTransform* ball = nullptr;
    engine::RectTransform* animalPlaceholder = nullptr;  // animal variant: the animal's place
    animal::AnimalFigure* animalFigure = nullptr;        // the chosen animal, standing there
    engine::RectTransform* animalShadow = nullptr;
    engine::RectTransform* animalDrag = nullptr;        // the horizontal drag that turns the animal
    engine::Image* nextAnimalImg = nullptr;             // on the pet-chest slot: the animal to come
    engine::RectTransform* comingSoonMarker = nullptr;  // ... or none left to come
    AnimalPicker* animalPicker = nullptr;
    engine::RectTransform* levelCard = nullptr;
    engine::Image* starSlots[3] = {nullptr, nullptr, nullptr};  // the level card's stars
    LifeMenu* lifeMenu = nullptr;
    NavigationBar* navigationBar = nullptr;
    WidgetManager* widgetManager = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Set-up in its designed order (Build calls it once the screen exists).
    void Setup();

    // --- Popup queue ---
    void AddPopupToQueue(const Popup& popup);
    bool PopupQueueRunning() const { return runnerActive_; }
    // A popup that replaces itself (the wheel with its reward) hands the queue its successor.
    void SetCurrentPopup(engine::GameObject* popup);
    bool CurrentPopupOpen() const;

    void ShowRating();
    void PlayBtn();
    // Starts the level (the pre-level popup's start button and the plain play button).
    void StartLevel();
    void Quit();
    void OpenSettings();

    // --- Popups the back key closes, topmost last ---
    // `close` closes it (animated); empty: the popup's object is destroyed.
    void PushPopup(engine::GameObject* popup, std::function<void()> close = {});
    // The topmost open popup of the home screen, or null.
    engine::GameObject* TopPopup();
    // The back key: the topmost popup closes; with none open the quit popup opens.
    void BackKey();

    // --- The animal (animal variant) ---
    // Shows the chosen animal (the manager's model; its portrait while there is no manager).
    void LoadAnimal();
    // The cheer after a won level: "<Name> Success", back to idle after 2 s.
    void CheerAnimal();
    // Turns the animal to `angle` degrees (180: facing the viewer) over 0.2 s.
    void RotateAnimal(float angle);
    // The turn control dragged `x` canvas units from its rest.
    void OnAnimalScroll(float x);
    // Shows the animal that comes after `unlocked` on the pet-chest slot, or the coming-soon
    // marker when none is left.
    void ShowNextAnimal(int32_t unlocked);

    // --- Chests ---
    void ShowOpenChest(bool isStarChest);
    void OpenChest(bool isStarChest);

    // --- Rewards ---
    void AnimateWonItems(const std::vector<WonItem>& items);
    void AnimateWonItems(bool coins, bool life, bool bonus1, bool bonus2, bool bonus3,
                         bool booster1, bool booster2);
    // The spark centred on `rect`.
    void PlayUISparkAt(engine::RectTransform* rect);
    // Shows the coins of the player record on the coin labels.
    void SetCoinLabels(int32_t coins);
    int32_t ShownCoins() const { return shownCoins_; }

    // Star count label and bar from `stars` of the chest.
    void SetStarProgress(int32_t stars);
    void SetLevelLabel(int32_t level);

    // Layout of the variant: the play button and what sits over it.
    void SetMenu();
    // The player picked another language: every text of the home screen is set again.
    void Relocalize();
    // Keeps `label` showing `text()` in the current language (Relocalize calls it again).
    void BindLoc(engine::ShadowText* label, std::function<std::string()> text);

    bool animalVariant() const { return animalVariant_; }

private:
    engine::Routine RunPopupQueue();
    void ShowQueued(const Popup& popup);
    engine::Routine DefaultStarFlight(int32_t count, int32_t from, int32_t to);
    engine::Routine FlyCoins(engine::Vector2 start, int32_t fromAmount);
    engine::Routine FlyToTarget(engine::GameObject* icon, engine::RectTransform* target,
                                float delay, float duration, float startScale, float endScale,
                                std::function<void()> arrived);
    engine::Routine SparkLater(engine::RectTransform* rect);
    engine::Vector2 HomePointOf(engine::RectTransform* rect) const;
    void Refresh();
    void ApplyVariant();

    struct OpenPopup {
        engine::WeakRef<engine::GameObject> root;
        std::function<void()> close;
    };
    struct LocBinding {
        engine::WeakRef<engine::ShadowText> label;
        std::function<std::string()> text;
    };
    std::vector<OpenPopup> openPopups_;
    std::vector<LocBinding> locBindings_;
    bool runnerActive_ = false;
    bool animalVariant_ = false;
    bool started_ = false;
    int32_t shownCoins_ = 0;
    int32_t shownStars_ = 0;
};

}  // namespace pellix
