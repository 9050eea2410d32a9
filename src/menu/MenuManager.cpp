/*
 * Drives the home screen: it reads the player's record, picks the animal or the simple variant,
 * and shows level, stars, coins and lives. `Setup` fills the screen, or sends a player still on
 * level 1 to the first launch; `Start` then queues the day's popups, which one routine shows in
 * turn. Popups are also kept on a stack that the back key closes from the top. Rewards fly as
 * routines holding weak references, and the labels change as they land. The hooks in `services`
 * are optional: a missing one is skipped or replaced by a plain default.
 */
#include "menu/MenuManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "animal/AnimalManager.h"
#include "data/Animals.h"
#include "animal/ui/AnimalFigure.h"
#include "animal/ui/NewPetDownloading.h"
#include "board/BoardSounds.h"
#include "data/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Numbers.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/io/PreferenceStore.h"
#include "engine/loc/Localization.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "life/LifeMenu.h"
#include "life/LifePopup.h"
#include "menu/AnimalPicker.h"
#include "menu/NavigationBar.h"
#include "menu/QuitPopup.h"
#include "menu/RatePopup.h"
#include "menu/SettingsPopup.h"
#include "menu/WidgetManager.h"
#include "services/NimbrelManager.h"
#include "services/gdpr/GDPRConsent.h"
#include "services/gdpr/ui/GDPRManager.h"
#include "services/ui/NimbrelFrameLoop.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"
#include "ui/Counter.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::GameObject;
using engine::NextFrame;
using engine::RectTransform;
using engine::Routine;
using engine::Vector2;
using engine::WaitSeconds;

namespace {

// Kept outside the class so that it outlives a home screen: coming back from a board builds a new
// `MenuManager` but does not install the services again.
bool servicesInstalled = false;
constexpr int32_t kLastAnimal = 17;  // Animals::Chicken, the last animal to unlock

// A weak reference may still resolve to an object already marked destroyed, so both conditions are
// tested before a popup or chest counts as present.
bool Alive(const engine::WeakRef<GameObject>& ref) {
    return ref.get() != nullptr && !ref->isDestroyed();
}

// Until settings are installed, callers share one static default object, so the returned reference
// stays valid either way.
GameSettings& Settings() {
    static GameSettings defaults;
    return StaticData::gameSettings != nullptr ? *StaticData::gameSettings : defaults;
}

const char* ItemSprite(WonItemKind kind) {
    switch (kind) {
        case WonItemKind::Coins:
            return "Icons/Coin";
        case WonItemKind::Life:
            return "Icons/Heart";
        case WonItemKind::Bonus1:
            return "Items/Bonus1";
        case WonItemKind::Bonus2:
            return "Items/Bonus2";
        case WonItemKind::Bonus3:
            return "Items/Bonus3";
        case WonItemKind::Booster1:
            return "Boosters/Tnt";
        case WonItemKind::Booster2:
            return "Boosters/Paint";
    }
    // Reached only by a value outside the cases above; the coin keeps the result a usable sprite
    // name.
    return "Icons/Coin";
}

}  // namespace

void MenuManager::InstallServices() {
    if (servicesInstalled) return;
    // The flag is set before the calls, so a nested call returns at once. `dataFolder` is read
    // only on this first pass; changing it later has no effect here.
    servicesInstalled = true;
    Nimbrel::NimbrelFrameLoop::Install(dataFolder);
    Nimbrel::NimbrelManager::Initialize();
}

void MenuManager::Awake() {
    instance = this;
}

void MenuManager::OnDestroy() {
    // When a newer home screen has already taken `instance` in its `Awake`, the older one's
    // destruction must not clear it.
    if (instance == this) instance = nullptr;
}

// --- Set-up ---

void MenuManager::Setup() {
    // 1. The screen in UI units: 1400 high, as wide as the aspect makes it.
    screenPx = Vector2(static_cast<float>(engine::Screen::width()),
                       static_cast<float>(engine::Screen::height()));
    // A 1080 by 1920 screen gives 1400 * 1080 / 1920 = 787.5 units of width. A height of zero
    // gives width 0 instead of a division by zero.
    screenSizeUI = Vector2(screenPx.y > 0 ? 1400.0f * screenPx.x / screenPx.y : 0.0f, 1400.0f);
    // 2.
    if (StaticData::gameSettings == nullptr && gameSettings != nullptr) {
        // Installed only while none are present, so the first settings stay in force for later
        // home scenes.
        StaticData::InstallGameSettings(gameSettings);
    }
    // 3. The variant: stored once chosen; a player from before the choice keeps the animals.
    auto& prefs = engine::Preferences::Get();
    if (prefs.HasKey(kHasMetaKey)) {
        // A stored 1 means the animal variant and other values the simple one. With neither key
        // present the flag keeps the value it already has.
        StaticData::isSimpleVersion = prefs.GetInt(kHasMetaKey) != 1;
    } else if (prefs.HasKey(SaveManager::kPlayerDataKey)) {
        prefs.SetInt(kHasMetaKey, 1);
        StaticData::isSimpleVersion = false;
    }
    // 4.
    SaveManager::LoadPlayerData();
    InstallServices();
    Nimbrel::NimbrelManager::HideBanner();
    if (lifeMenu != nullptr) lifeMenu->Initialize();
    PlayerData& p = *SaveManager::playerData;
    // 5. A player who has not won level 1 never sees this screen.
    if (p.level <= 1) {
        // Tells `Start` and `Update` to do nothing while the scene change is pending, so no popup
        // opens and no back key acts on a half-filled screen.
        sentToFirstOpen = true;
        // Set-up runs while this scene is being built: the change waits for the frame's end
        // rather than unloading the scene from inside its own builder.
        if (engine::Engine::inFrame()) {
            engine::SceneManager::LoadScene("FirstOpen");
        } else {
            StartRoutine([]() -> Routine {
                co_await NextFrame();
                engine::SceneManager::LoadScene("FirstOpen");
            });
        }
        return;
    }
    // 6-7.
    animalVariant_ = !StaticData::isSimpleVersion;
    Nimbrel::NimbrelManager::SetFirebaseUserProperty("meta_version",
                                                     animalVariant_ ? "animal" : "classic");
    // The manager is created only if none exists yet. Without one the screen still works:
    // `LoadAnimal` then passes a null model to the figure.
    if (animalVariant_ && animal::AnimalManager::instance == nullptr &&
        services.createAnimalManager) {
        services.createAnimalManager();
    }
    ApplyVariant();
    if (animalVariant_) {
        if (auto* am = animal::AnimalManager::instance) am->CheckQueue();
        LoadAnimal();
        if (auto* am = animal::AnimalManager::instance) am->SetAmbientLight();
    }
    // 8.
    Nimbrel::NimbrelManager::GA("Menu", "", "", 0);
    if (p.level == 3) Nimbrel::NimbrelManager::GameAnalyticsDesign("Onboarding:v1:3:3_1_menu", 1);
    // 9. The pet chest waits while an unlocked animal has not been celebrated.
    const GameSettings& gs = Settings();
    // At least 1, because the step is a divisor both here and in the goal further down.
    const int32_t perAnimal = std::max(1, gs.levelsToUnlockNewAnimal);
    if (animalVariant_) {
        // With a step of 10, level 25 gives a = 2. A record with `currentAnimal` 1 gets the pet
        // chest, one with 2 sees the portrait of animal 3, and one with 4 is first lowered to 2
        // with the Elephant chosen.
        const int32_t a = p.level / perAnimal;
        if (p.currentAnimal > a) {
            p.currentAnimal = a;
            p.chosenAnimal = 0;
            LoadAnimal();  // the animal shown may be one no longer unlocked
        }
        if (p.currentAnimal < a && a <= kLastAnimal) {
            ShowOpenChest(false);
        } else {
            ShowNextAnimal(a);
        }
    }
    // 10. Stars won since the last visit fly in; otherwise the bar shows the count.
    const int32_t chestSize = std::max(1, gs.starsInStarChest);
    // Only a rise since the last visit is animated. Having seen 2 stars and now holding 7, the
    // player sees the bar start at 2 and three stars fly, since `count` is capped at 3.
    if (p.lastSeenStarChests < p.starChests) {
        // A chest that was already full last time stands from the start; one filled by this flight
        // appears when the star that fills it lands.
        if (p.lastSeenStarChests >= chestSize) ShowOpenChest(true);
        const int32_t from = p.lastSeenStarChests;
        const int32_t count = std::min(p.starChests - p.lastSeenStarChests, 3);
        starAnimationCount = count;
        starAnimationFrom = from;
        // Marked as seen and saved before the flight begins, so leaving halfway does not replay
        // the same stars next time.
        p.lastSeenStarChests = p.starChests;
        SaveManager::SavePlayerData();
        if (animalVariant_) CheerAnimal();
        PlayBoardSound(AudioManager::Sounds::Flow_Start2, 0.6f);
        // The previous level is shown first; `DefaultStarFlight` raises the label to the real
        // level near its end.
        SetLevelLabel(p.level - 1);
        if (services.animateStars) {
            services.animateStars(*this, count, from);
        } else {
            // The bar is put back to the old count because the flight moves it up star by star.
            SetStarProgress(from);
            StartRoutine(DefaultStarFlight(count, from, p.starChests));
        }
    } else {
        if (animalVariant_ && animalFigure != nullptr) animalFigure->PlayClip("Idle");
        SetLevelLabel(p.level);
        SetStarProgress(p.starChests);
        if (p.starChests >= chestSize) ShowOpenChest(true);
    }
    // 11.
    SetMenu();
    // 12. The next multiple of the unlock step above the level.
    const int32_t goal = perAnimal * ((p.level + perAnimal) / perAnimal);
    // With a step of 10, level 25 gives goal 30 and level 30 gives 40, so the goal is above the
    // level even on an exact multiple. The lambda keeps the number and builds the text again when
    // the language changes.
    BindLoc(goalTxt, [this, goal] {
        goalText = ui::LocWith(reachLevelLoc, "{LEVEL}", std::to_string(goal));
        return goalText;
    });
    // 13.
    SetCoinLabels(p.coins);
    Refresh();
}

// Shows one variant's widgets and hides the other's. Each pointer is tested, as a screen may lack
// the widget. The next animal's portrait and the marker both start hidden; `ShowNextAnimal` later
// turns one of them on, unless the pet chest takes their place.
void MenuManager::ApplyVariant() {
    if (ballContainer != nullptr) ballContainer->gameObject()->SetActive(!animalVariant_);
    if (animalPlaceholder != nullptr) animalPlaceholder->gameObject()->SetActive(animalVariant_);
    if (animalShadow != nullptr) animalShadow->gameObject()->SetActive(animalVariant_);
    if (petChestSlot != nullptr) petChestSlot->gameObject()->SetActive(animalVariant_);
    // The parent is switched rather than the label, so whatever surrounds the goal text disappears
    // with it.
    if (goalTxt != nullptr) goalTxt->transform()->parent()->gameObject()->SetActive(animalVariant_);
    if (navigationBar != nullptr) navigationBar->SetSimpleVariant(!animalVariant_);
    if (animalDrag != nullptr) animalDrag->gameObject()->SetActive(animalVariant_);
    if (nextAnimalImg != nullptr) nextAnimalImg->gameObject()->SetActive(false);
    if (comingSoonMarker != nullptr) comingSoonMarker->gameObject()->SetActive(false);
}

// Queues popups only on a home screen that stays: a pending scene load would take them away as
// soon as they opened.
void MenuManager::Start() {
    if (sentToFirstOpen || engine::SceneManager::isLoadPending()) return;
    started_ = true;
    // A player who somehow passed the first launch without the consent is asked here.
    if (!Nimbrel::GDPRConsent::HasConsent() && !Nimbrel::GDPRManager::showingGDPR) {
        // The consent popup is kept across scene loads, so a change of scene does not remove the
        // question before it is answered.
        engine::DontDestroyOnLoad(Nimbrel::GDPRManager::Show()->gameObject());
    }
    // Rewards the last session granted and never showed come before the day's popups.
    if (services.showPendingRewards) {
        if (GameObject* pending = services.showPendingRewards(*this)) {
            // Remembered apart from the popup stack because `RunPopupQueue` waits for this object
            // to be gone before it shows its first entry.
            pendingRewardsPopup = pending;
            PushPopup(pending);
        }
    }
    // 1-4, in the order the day's popups should appear.
    if (SaveManager::DailyGiftAvailable()) AddPopupToQueue(Popup(PopupType::DailySpin));
    if (services.displayLocalEvents) services.displayLocalEvents(*this);
    AddPopupToQueue(Popup(PopupType::Rating));
    // The offer is queued only when the store is already running. Otherwise purchasing is started
    // here and this pass queues no offer.
    if (services.storeStarted && services.storeStarted()) {
        AddPopupToQueue(Popup(PopupType::ImpulsiveOffer));
    } else if (services.initializePurchasing) {
        services.initializePurchasing();
    }
    // 5. The animal picker, or its "Coming soon!" card without animals.
    if (animalPicker != nullptr)
        animalPicker->SetSimpleVariant(!animalVariant_ ||
                                       animal::AnimalManager::instance == nullptr);
}

void MenuManager::Update() {
    if (sentToFirstOpen) return;
    if (engine::Input::backKeyPressed()) BackKey();
    // The spinning ball of the simple variant; on a flat screen its turn about the view axis
    // shows, the other two axes tilt the shine a little.
    const float dt = engine::Time::deltaTime();
    eulerBall = eulerBall + rotateSpeed * dt;
    // Wrapping keeps the angles within one turn. Left to grow, a float would lose the small step
    // added each frame and the spin would become uneven.
    eulerBall.x = std::fmod(eulerBall.x, 360.0f);
    eulerBall.y = std::fmod(eulerBall.y, 360.0f);
    eulerBall.z = std::fmod(eulerBall.z, 360.0f);
    if (ball != nullptr && ball->gameObject()->activeInHierarchy()) {
        ball->SetLocalEulerAngles({0, 0, -eulerBall.z});
    }
}

// Copies the texts `lifeMenu` has already worked out, so it has to be called after `lifeMenu`
// changes, as the landing heart does.
void MenuManager::Refresh() {
    if (lifeMenu == nullptr || livesCounter == nullptr) return;
    if (livesCountTxt != nullptr) {
        livesCountTxt->SetText(lifeMenu->lifeCountShown ? lifeMenu->lifeCountText : "");
    }
    livesCounter->SetText(lifeMenu->timerText);
}

// --- Labels ---

void MenuManager::BindLoc(engine::ShadowText* label, std::function<std::string()> text) {
    // Shows the text at once and keeps the function that made it, so `Relocalize` can run it
    // again. The first call must come before the function is moved into the list.
    if (label == nullptr) return;
    label->SetText(text());
    // A label has one binding at most. The star flight sets the level label twice, for example,
    // and the second call replaces the first; a leftover binding would bring the old level back on
    // a language change.
    for (auto& b : locBindings_) {
        if (b.label.get() == label) {
            b.text = std::move(text);
            return;
        }
    }
    locBindings_.push_back({label, std::move(text)});
}

void MenuManager::Relocalize() {
    // Bindings of destroyed labels go first, because the loop below uses each label without
    // testing it.
    std::erase_if(locBindings_, [](const LocBinding& b) { return b.label.get() == nullptr; });
    for (auto& b : locBindings_)
        b.label->SetText(b.text());
    if (lifeMenu != nullptr) lifeMenu->Initialize();
    if (navigationBar != nullptr) navigationBar->Relocalize();
    if (widgetManager != nullptr) widgetManager->Tick();
}

void MenuManager::SetLevelLabel(int32_t level) {
    BindLoc(levelTxt, [this, level] {
        levelText = ui::LocWith(levelLoc, "{CURRENT LEVEL}", std::to_string(level));
        return levelText;
    });
}

void MenuManager::SetStarProgress(int32_t stars) {
    // With a chest of 20, 5 stars show "5/20" and fill a quarter of the bar, while 23 show "20/20"
    // and a full bar. The lower limit of 1 prevents a division by zero.
    const int32_t chestSize = std::max(1, Settings().starsInStarChest);
    shownStars_ = stars;
    // Stars past a full chest are kept for the next one; the card shows the chest full.
    starCountText = std::to_string(std::min(stars, chestSize)) + "/" + std::to_string(chestSize);
    if (starCountTxt != nullptr) starCountTxt->SetText(starCountText);
    starProgress =
        std::clamp(static_cast<float>(stars) / static_cast<float>(chestSize), 0.0f, 1.0f);
    if (starBar != nullptr) starBar->fillAmount = starProgress;
}

void MenuManager::SetCoinLabels(int32_t coins) {
    // This is the amount on screen, which may trail the record; a coin flight counts up from it.
    shownCoins_ = coins;
    if (coinsCounter != nullptr) coinsCounter->SetValue(coins);
}

void MenuManager::SetMenu() {
    if (playBtn == nullptr) return;
    auto* play = playBtn->GetComponent<RectTransform>();
    // The button sits 30 units lower with animals. The particles keep their distance of 75 from
    // it, at y -285 with animals and -255 without.
    play->anchoredPosition = Vector2(0, animalVariant_ ? -360.0f : -330.0f);
    if (playParticles != nullptr) {
        playParticles->anchoredPosition = play->anchoredPosition + Vector2(0, 75);
    }
}

// --- Popup queue ---

void MenuManager::AddPopupToQueue(const Popup& popup) {
    // Appended before the runner is considered, so a runner already at work picks the entry up
    // when its turn comes.
    popupQueues.push_back(popup);
    if (runnerActive_) return;
    // Set before the routine starts, because the routine clears the flag when it finishes. Setting
    // it afterwards could mark a finished runner as active, and later popups would then stay in
    // the queue.
    runnerActive_ = true;
    popupQueueRunner = StartRoutine(RunPopupQueue());
    // An inactive home screen cannot run routines: the entries wait for the next runner.
    if (!popupQueueRunner && !popupQueues.empty() && !isActiveAndEnabled()) runnerActive_ = false;
}

Routine MenuManager::RunPopupQueue() {
    // The queue holds back until the popup with last session's rewards is gone; an empty reference
    // counts as gone.
    while (Alive(pendingRewardsPopup))
        co_await NextFrame();
    while (!popupQueues.empty()) {
        // A copy, not a reference: a hook called by `ShowQueued` may add to the queue, and a
        // growing vector moves its elements.
        const Popup entry = popupQueues.front();
        ShowQueued(entry);
        // Removed from the front only after it was shown, so entries added meanwhile line up
        // behind it.
        popupQueues.erase(popupQueues.begin());
        // Waits until the popup's object is destroyed. An entry that opened nothing leaves
        // `currentPopup` empty, and the loop moves straight to the next one.
        while (CurrentPopupOpen())
            co_await NextFrame();
    }
    runnerActive_ = false;
    popupQueueRunner = {};
}

void MenuManager::ShowQueued(const Popup& popup) {
    // Cleared first, so an entry whose hook is missing or returns null does not leave the runner
    // waiting on an earlier popup.
    currentPopup.reset();
    GameObject* shown = nullptr;
    switch (popup.type) {
        case PopupType::DailySpin:
            if (services.showDailySpin) shown = services.showDailySpin(*this);
            break;
        case PopupType::Rating:
            // Returns instead of breaking, since `ShowRating` sets `currentPopup` and pushes the
            // popup itself, with its own way to close.
            ShowRating();
            return;
        case PopupType::ImpulsiveOffer:
            if (services.showImpulsiveOffer) shown = services.showImpulsiveOffer(*this);
            break;
        case PopupType::WonLocalEvent:
        case PopupType::OngoingLocalEvent:
            if (services.showLocalEvent) shown = services.showLocalEvent(*this, popup);
            break;
    }
    if (shown != nullptr) SetCurrentPopup(shown);
}

void MenuManager::SetCurrentPopup(GameObject* popup) {
    // Whatever is set here holds the queue until it is destroyed. `OpenChest` uses this too, so a
    // star chest's reward delays the next queued popup.
    currentPopup = popup;
    if (popup != nullptr) PushPopup(popup);
}

bool MenuManager::CurrentPopupOpen() const {
    return Alive(currentPopup);
}

void MenuManager::ShowRating() {
    auto& prefs = engine::Preferences::Get();
    const GameSettings& gs = Settings();
    // With `rateAfterLevel` 10 the player must have reached level 11, that is, have won level 10.
    if (prefs.HasKey(kHasRatedKey) || SaveManager::playerData->level < gs.rateAfterLevel + 1) {
        return;
    }
    // Measured from the start of the program, not from the opening of this screen. Too early
    // simply returns without storing the key, so a later visit can still ask.
    if (engine::Clock::Current().RealtimeSinceStartup() <= gs.rateAfterMinutes * 60.0) return;
    // Stored as the popup opens: the request is made once per installation.
    prefs.SetInt(kHasRatedKey, 1);
    RatePopup* rate = RatePopup::Open(this);
    currentPopup = rate->gameObject();
    // The stack may keep this function longer than the popup lives, so it holds a weak reference
    // and does nothing once the popup is gone. The quit and settings popups do the same.
    PushPopup(rate->gameObject(), [r = engine::WeakRef<RatePopup>(rate)] {
        if (r) r->Close();
    });
}

// --- Buttons ---

void MenuManager::PlayBtn() {
    PlayerData& p = *SaveManager::playerData;
    if (p.level == 3) {
        Nimbrel::NimbrelManager::GameAnalyticsDesign("Onboarding:v1:3:3_2_levelstart", 1);
    }
    if (Nimbrel::GDPRManager::showingGDPR) return;
    PlayBoardSound(AudioManager::Sounds::UI_TapBtn, 0.7f);
    // Checked before the player is refused. `p` refers to the record itself, so the test below
    // reads the lives as they stand after the check.
    if (p.lives <= 0 && !SaveManager::HasInfiniteLife()) SaveManager::CheckIfIndeedNoLife();
    if (p.lives > 0 || SaveManager::HasInfiniteLife()) {
        // With this hook installed the level is not started here, even when it returns null;
        // starting is then left to the hook.
        if (services.showPreLevel) {
            if (GameObject* pre = services.showPreLevel(*this)) PushPopup(pre);
            return;
        }
        StartLevel();
        return;
    }
    // Only one life popup at a time: a second tap while it is open does nothing more.
    if (LifePopup::instance == nullptr && lifeMenu != nullptr) {
        if (LifePopup* popup = lifeMenu->OpenLifePopup()) PushPopup(popup->gameObject());
    }
}

void MenuManager::StartLevel() {
    // Loads the board without looking at lives; `PlayBtn` makes that test before it comes here.
    engine::SceneManager::LoadScene("Board");
}

void MenuManager::Quit() {
    QuitPopup* q = QuitPopup::Open(this);
    PushPopup(q->gameObject(), [r = engine::WeakRef<QuitPopup>(q)] {
        if (r) r->Cancel();
    });
}

void MenuManager::OpenSettings() {
    SettingsPopup* s = SettingsPopup::Open(this);
    PushPopup(s->gameObject(), [r = engine::WeakRef<SettingsPopup>(s)] {
        if (r) r->CloseSettings();
    });
}

void MenuManager::PushPopup(GameObject* popup, std::function<void()> close) {
    if (popup == nullptr) return;
    // A popup already on the stack keeps its place. Its close function is replaced only by a real
    // one, so a plain push, such as the one in `TopPopup`, does not erase it.
    for (auto& o : openPopups_) {
        if (o.root.get() == popup) {
            if (close) o.close = std::move(close);
            return;
        }
    }
    openPopups_.push_back({popup, std::move(close)});
}

GameObject* MenuManager::TopPopup() {
    // Popups that closed by themselves are dropped here rather than when they close, so the list
    // may hold dead entries until someone asks for the top.
    std::erase_if(openPopups_, [](const OpenPopup& o) { return !Alive(o.root); });
    // The life popup opened from the heart is the home screen's too.
    if (LifePopup::instance != nullptr) {
        GameObject* life = LifePopup::instance->gameObject();
        if (!life->isDestroyed()) PushPopup(life);
    }
    return openPopups_.empty() ? nullptr : openPopups_.back().root.get();
}

void MenuManager::BackKey() {
    // The consent must be answered; the back key does not dismiss it.
    if (Nimbrel::GDPRManager::showingGDPR) return;
    // The call also clears out dead entries, so when it returns a popup, `back()` below is that
    // same popup.
    if (TopPopup() != nullptr) {
        // Copied and taken off the stack before closing, because the close function may itself
        // open or push a popup and change the vector. Without a close function the popup's object
        // is destroyed.
        OpenPopup top = openPopups_.back();
        openPopups_.pop_back();
        if (top.close) {
            top.close();
        } else if (GameObject* root = top.root.get()) {
            engine::Destroy(root);
        }
        return;
    }
    Quit();
}

// --- The animal ---

void MenuManager::LoadAnimal() {
    if (animalFigure == nullptr || !SaveManager::playerData) return;
    const PlayerData& p = *SaveManager::playerData;
    // Only an animal already celebrated can be the player's: a record naming one past it (edited
    // or damaged; the next animal's bundle is often cached already) shows the Elephant.
    const int32_t chosen =
        p.chosenAnimal >= 0 && p.chosenAnimal <= p.currentAnimal ? p.chosenAnimal : 0;
    // With `currentAnimal` 3, a stored choice of 5 has become 0 by now, and so has a negative one.
    // The record is left as it is; only the figure shown differs.
    animal::AnimalManager* am = animal::AnimalManager::instance;
    animalFigure->SetModel(am != nullptr ? am->GetAnimal(chosen) : nullptr, chosen);
    animalFigure->yAngle = animal::AnimalFigure::kFront;
}

void MenuManager::CheerAnimal() {
    if (animalFigure == nullptr) return;
    // The crocodile alone is turned for its cheer and brought back to the front when the two
    // seconds are over.
    const bool crocodile = animalFigure->id() == static_cast<int32_t>(animal::Animals::Crocodile);
    if (crocodile) RotateAnimal(110);
    animalFigure->PlayClip("Success");
    // The figure may be destroyed during the wait, so the routine looks it up again afterwards
    // instead of keeping the pointer.
    engine::WeakRef<animal::AnimalFigure> figure(animalFigure);
    StartRoutine([figure, crocodile]() -> Routine {
        co_await WaitSeconds(2);
        animal::AnimalFigure* f = figure.get();
        if (f == nullptr) co_return;
        f->SetBool("Idle", true);
        if (crocodile) f->RotateTo(animal::AnimalFigure::kFront);
    });
}

void MenuManager::RotateAnimal(float angle) {
    if (animalFigure != nullptr) animalFigure->RotateTo(angle);
}

void MenuManager::OnAnimalScroll(float x) {
    // Five units of scroll turn the figure by one degree the other way: x = 100 gives 20 degrees
    // below the front angle. The angle is set outright, not added to the last one.
    if (animalFigure != nullptr) animalFigure->yAngle = x / -5 + animal::AnimalFigure::kFront;
}

void MenuManager::ShowNextAnimal(int32_t unlocked) {
    // At 16 the portrait of 17 is shown; from 17 on there is no next animal and the marker appears
    // instead.
    const bool more = unlocked < kLastAnimal;
    if (nextAnimalImg != nullptr) {
        nextAnimalImg->gameObject()->SetActive(more);
        if (more) nextAnimalImg->sprite = animal::AnimalPortrait(unlocked + 1);
    }
    if (comingSoonMarker != nullptr) comingSoonMarker->gameObject()->SetActive(!more);
}

// --- Chests ---

void MenuManager::ShowOpenChest(bool isStarChest) {
    // A reference to the member, so the assignment at the end stores the new chest there. The test
    // below makes repeated calls harmless: several landing stars may each ask for the same chest.
    engine::WeakRef<GameObject>& held = isStarChest ? openStarChest : unlockPetChest;
    if (Alive(held)) return;
    RectTransform* slot = isStarChest ? starChestSlot : petChestSlot;
    if (slot == nullptr) return;
    GameObject* chest = nullptr;
    if (services.showOpenChest) {
        chest = services.showOpenChest(*this, isStarChest, slot);
    } else {
        // The default chest is a button as large as its slot, and a tap leads to `OpenChest`. With
        // the hook installed, its own object must take care of the tap.
        engine::Button* b = ui::MakeButton(isStarChest ? "StarChest" : "PetChest", slot,
                                           isStarChest ? "Menu/StarChest" : "Menu/PetChest", "",
                                           {0, 0}, slot->sizeDelta);
        b->onClick = [this, isStarChest] { OpenChest(isStarChest); };
        chest = b->gameObject();
    }
    held = chest;
}

void MenuManager::OpenChest(bool isStarChest) {
    if (isStarChest) {
        if (!services.openChest) return;
        GameObject* reward = services.openChest(*this, true);
        if (reward == nullptr) return;  // no reward applies to this level: the chest stays
        SetCurrentPopup(reward);
        PlayBoardSound(AudioManager::Sounds::UI_StarGift, 0.7f);
        const int32_t chestSize = std::max(1, Settings().starsInStarChest);
        // Read after the hook has run, so the stars it took are already gone. If 20 of 45 are
        // taken with a chest size of 20, the remaining 25 still fill a chest and it stays; below
        // 20 it is removed and the bar shows the rest.
        const int32_t stars = SaveManager::playerData->starChests;
        if (stars < chestSize) {
            SetStarProgress(stars);
            if (GameObject* chest = openStarChest.get()) engine::Destroy(chest);
            openStarChest.reset();
        }
        return;
    }
    // The pet chest's popup goes on the back-key stack only, not into `currentPopup`, so the queue
    // does not wait for it. The chest itself is left in its slot.
    if (!animalVariant_ || !services.openChest) return;
    GameObject* shown = services.openChest(*this, false);
    if (shown == nullptr) return;
    // The back key closes the download popup as its own close button does.
    if (auto* downloading = shown->GetComponent<animal::NewPetDownloading>()) {
        PushPopup(shown, [popup = engine::WeakRef<animal::NewPetDownloading>(downloading)] {
            if (animal::NewPetDownloading* p = popup.get()) p->Cancel();
        });
        return;
    }
    PushPopup(shown);
}

// --- Star flight (used while no other star animation is installed) ---

Routine MenuManager::DefaultStarFlight(int32_t count, int32_t from, int32_t to) {
    // Expects a `count` from 1 to 3, as the arrays below have three places; `Setup` keeps to that.
    const int32_t chestSize = std::max(1, Settings().starsInStarChest);
    auto* play = playBtn != nullptr ? playBtn->GetComponent<RectTransform>() : nullptr;
    // The flying stars share the stars won between them, so the bar ends at the true count.
    const float delays[3] = {0.1f, 0.4f, 0.7f};
    const float xs[3] = {-90, 0, 90};
    // Shared between this routine and the landing callbacks, so the counter lives as long as the
    // last of them needs it.
    auto landed = std::make_shared<int32_t>(0);
    for (int i = 0; i < count; ++i) {
        // One star takes the middle place, two take the outer ones and three fill all from left to
        // right.
        const int slot = count == 2 ? i * 2 : (count == 1 ? 1 : i);
        engine::Image* star =
            engine::CreateImage("FlyingStar", fxLayer, ui::Sprite("Icons/Star"), {0, 0}, {90, 90});
        star->raycastTarget = false;
        if (play != nullptr) {
            star->rectTransform()->SetCanvasPosition(play->CanvasPosition() +
                                                     Vector2(xs[slot], 110));
        }
        // Hidden at scale 0, because `FlyToTarget` waits out the delay before it grows the star.
        star->transform()->SetLocalScale({0, 0, 1});
        // From 2 to 7 with three stars the integer division gives 2 + 5/3 = 3, then 2 + 10/3 = 5,
        // and the last star takes 7 itself, so no rounding is left over.
        const int32_t target = i + 1 == count ? to : from + (to - from) * (i + 1) / count;
        // The flights differ only in their delay, so the stars land in the order they were made
        // and the bar only rises.
        StartRoutine(FlyToTarget(star->gameObject(),
                                 starIcon != nullptr ? starIcon->rectTransform() : nullptr,
                                 delays[i], 0.9f, 1.0f, 0.5f, [this, target, chestSize, landed] {
                                     ++*landed;
                                     SetStarProgress(target);
                                     if (target >= chestSize) ShowOpenChest(true);
                                     PlayBoardSound(AudioManager::Sounds::UI_StarHit, 0.7f);
                                     if (starIcon != nullptr)
                                         PlayUISparkAt(starIcon->rectTransform());
                                 }));
        PlayBoardSound(AudioManager::Sounds::Flow_Woosh, 0.4f);
    }
    // The last of three stars needs about 0.7 + 0.33 + 0.9 = 1.93 seconds, so the new level
    // appears just before it lands.
    co_await WaitSeconds(1.8f);
    PlayBoardSound(AudioManager::Sounds::UI_LvlBtnReady, 0.7f);
    SetLevelLabel(SaveManager::playerData->level);
    if (levelCard != nullptr) PlayUISparkAt(levelCard);
    // Keeps the routine running until each star has reported its landing.
    while (*landed < count)
        co_await NextFrame();
}

// --- Flying rewards ---

Routine MenuManager::FlyToTarget(GameObject* icon, RectTransform* target, float delay,
                                 float duration, float startScale, float endScale,
                                 std::function<void()> arrived) {
    // Icon and target may both be destroyed between two frames, so they are held weakly and looked
    // at again after each wait. If the icon goes during the delay or the flight, the routine ends
    // and `arrived` is not called.
    engine::WeakRef<GameObject> ref(icon);
    engine::WeakRef<RectTransform> to(target);
    if (delay > 0) co_await WaitSeconds(delay);
    // Pop in where it starts.
    for (float t = 0; t < 1; t += 3.0f * engine::Time::deltaTime()) {
        // The time grows by three per second, so the pop-in lasts a third of a second whatever
        // `duration` is.
        if (!ref) co_return;
        const float s = startScale * bumpUIAC.Evaluate(t);
        ref->transform()->SetLocalScale({s, s, 1});
        co_await NextFrame();
    }
    if (!ref) co_return;
    auto* rect = ref->GetComponent<RectTransform>();
    const Vector2 start = rect->CanvasPosition();
    for (float t = 0; t < 1; t += engine::Time::deltaTime() / duration) {
        if (!ref) co_return;
        // Read anew each frame, so the icon follows a target that moves. With no target it stays
        // at its start, still changes scale, and `arrived` runs at the end as usual.
        const Vector2 end = to ? to->CanvasPosition() : start;
        // The curve shapes only the path; the scale below goes evenly from `startScale` to
        // `endScale`.
        const float k = coinWonAC.Evaluate(t);
        rect->SetCanvasPosition(start + (end - start) * k);
        const float s = startScale + (endScale - startScale) * t;
        ref->transform()->SetLocalScale({s, s, 1});
        co_await NextFrame();
    }
    // The icon is removed before the callback runs, so the spark or new count appears without it
    // on top.
    if (GameObject* g = ref.get()) engine::Destroy(g);
    if (arrived) arrived();
}

void MenuManager::AnimateWonItems(bool coins, bool life, bool bonus1, bool bonus2, bool bonus3,
                                  bool booster1, bool booster2) {
    std::vector<WonItem> items;
    if (coins) items.push_back({WonItemKind::Coins, 0, {0, 100}});
    if (life) items.push_back({WonItemKind::Life, 0, {-200, 100}});
    const std::pair<bool, WonItemKind> kinds[] = {{bonus1, WonItemKind::Bonus1},
                                                  {bonus2, WonItemKind::Bonus2},
                                                  {bonus3, WonItemKind::Bonus3},
                                                  {booster1, WonItemKind::Booster1},
                                                  {booster2, WonItemKind::Booster2}};
    // The number of chosen items is needed before the first is placed, as it decides where the row
    // begins.
    int n = 0;
    for (const auto& k : kinds)
        n += k.first ? 1 : 0;
    int i = 0;
    for (const auto& k : kinds) {
        if (!k.first) continue;
        // Centres the row with steps of 150: one item stands at 0, two at -75 and 75, three at
        // -150, 0 and 150.
        const float x = 150.0f * static_cast<float>(i) - 150.0f * static_cast<float>(n - 1) / 2.0f;
        items.push_back({k.second, 0, {x, 300.0f - 330.0f}});
        ++i;
    }
    AnimateWonItems(items);
}

void MenuManager::AnimateWonItems(const std::vector<WonItem>& items) {
    if (fxLayer == nullptr) return;
    const Vector2 centre = fxLayer->CanvasPosition();
    int itemIndex = 0;
    int itemCount = 0;
    // Coins and lives fly to their own counters, so only bonuses and boosters are counted; the
    // count tells which of them is the last to reach the play button.
    for (const WonItem& item : items)
        itemCount += item.kind == WonItemKind::Coins || item.kind == WonItemKind::Life ? 0 : 1;
    for (const WonItem& item : items) {
        if (item.kind == WonItemKind::Coins) {
            // The amount on screen is passed by value now, so all coins of this flight count from
            // the same start even while the label changes.
            StartRoutine(FlyCoins(centre + item.start, shownCoins_));
            continue;
        }
        engine::Image* icon = engine::CreateImage(
            "WonItem", fxLayer, ui::Sprite(ItemSprite(item.kind)), {0, 0}, {140, 140});
        icon->raycastTarget = false;
        icon->rectTransform()->SetCanvasPosition(centre + item.start);
        icon->transform()->SetLocalScale({0, 0, 1});
        if (item.kind == WonItemKind::Life) {
            StartRoutine(FlyToTarget(icon->gameObject(),
                                     heartIcon != nullptr ? heartIcon->rectTransform() : nullptr, 0,
                                     1.2f, 1.5f, 0.5f, [this] {
                                         // The life display is recalculated when the heart lands,
                                         // not when it sets off, and `Refresh` then copies the new
                                         // texts.
                                         if (lifeMenu != nullptr) lifeMenu->Initialize();
                                         Refresh();
                                         if (heartIcon != nullptr)
                                             PlayUISparkAt(heartIcon->rectTransform());
                                     }));
            continue;
        }
        // The index is raised before the comparison, so it runs from 1: the delays are 0, 0.15,
        // 0.3 seconds and so on, and only the last item sparks the button.
        const bool last = ++itemIndex == itemCount;
        auto* play = playBtn != nullptr ? playBtn->GetComponent<RectTransform>() : nullptr;
        StartRoutine(FlyToTarget(icon->gameObject(), play,
                                 0.15f * static_cast<float>(itemIndex - 1), 2.0f / 3.0f, 1.0f, 0.4f,
                                 [this, last, play] {
                                     if (last && play != nullptr) PlayUISparkAt(play);
                                 }));
    }
}

// Expects the record to hold the new total already; the coins only bring the label up to it. The
// flights run on their own, so this routine ends once the last coin is launched.
Routine MenuManager::FlyCoins(Vector2 start, int32_t fromAmount) {
    PlayBoardSound(AudioManager::Sounds::UI_Coins2, 0.7f);
    constexpr int kCoins = 10;
    for (int i = 0; i < kCoins; ++i) {
        engine::Image* coin =
            engine::CreateImage("FlyingCoin", fxLayer, ui::Sprite("Icons/Coin"), {0, 0}, {64, 64});
        coin->raycastTarget = false;
        const Vector2 jitter(engine::Random::Range(-20.0f, 20.0f),
                             engine::Random::Range(-20.0f, 20.0f));
        coin->rectTransform()->SetCanvasPosition(start + jitter);
        const bool last = i == kCoins - 1;
        const float percent = static_cast<float>(i + 1) / kCoins;
        StartRoutine(FlyToTarget(
            coin->gameObject(), coinIcon != nullptr ? coinIcon->rectTransform() : nullptr, 0,
            1.2f + 0.15f * static_cast<float>(i), 1.0f, 0.8f, [this, last, percent, fromAmount] {
                // Read at landing, so coins gained or spent during the flight are included in the
                // final label.
                const int32_t coins = SaveManager::playerData->coins;
                if (last) {
                    SetCoinLabels(coins);
                    if (coinIcon != nullptr) PlayUISparkAt(coinIcon->rectTransform());
                    return;
                }
                // From 100 to 150, the first coin adds 10% of 50 and shows 105, the third shows
                // 115. The cap keeps the label from passing the record, and the last coin sets the
                // exact total.
                const int32_t r = static_cast<int32_t>(
                    engine::RoundHalfEven(percent * static_cast<float>(coins - fromAmount)));
                SetCoinLabels(std::min(fromAmount + r, coins));
            }));
        // Coins start about 0.05 seconds apart and each flies 0.15 longer than the one before, so
        // they land roughly 0.2 seconds apart, in order.
        co_await WaitSeconds(0.05f);
    }
}

void MenuManager::PlayUISparkAt(RectTransform* rect) {
    if (rect == nullptr) return;
    // The spark comes a frame later, so callers may go on to change or destroy things in the same
    // frame.
    StartRoutine(SparkLater(rect));
}

Routine MenuManager::SparkLater(RectTransform* rect) {
    // Held weakly over the wait: if the widget disappears before the next frame, no spark is
    // drawn.
    engine::WeakRef<RectTransform> ref(rect);
    co_await NextFrame();
    if (ref) ui::Spark(ref.get(), 120);
}

}  // namespace pellix
