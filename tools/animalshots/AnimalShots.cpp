// Renders the animal screens offscreen for visual review:
//   pellix-animal-shots OUT_DIR
// writes home_animal.png (the Tiger on the home screen), home_cheer.png (after a won level),
// picker.png (the animals tab, the Crocodile still downloading), pet_download.png (the pet chest
// tapped while its animal downloads), home-<name>.png (each of the 18 animals on the home screen),
// new_animal_fall.png, new_animal_tap.png and new_animal_landed.png (the unlock scene). The
// bundles come from the build's bundle tree.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <system_error>

#include "animal/AnimalManager.h"
#include "data/Animals.h"
#include "animal/ui/NewPetAnimation.h"
#include "app/GameWindow.h"
#include "data/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/loc/Localization.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "menu/MenuManager.h"
#include "menu/NavigationBar.h"
#include "services/gdpr/GDPRConsent.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

using namespace pellix;
namespace fs = std::filesystem;

namespace {

GameSettings settings;

struct Player {
    int level = 25;
    int currentAnimal = 2;
    int chosenAnimal = 1;
    int starChests = 13, lastSeen = 13;
};

// A fresh data folder whose animal cache holds the bundles of `cached`.
fs::path DataFolder(const fs::path& out, std::initializer_list<int32_t> cached) {
    const fs::path folder = out / ".data";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder / "animals");
    for (int32_t id : cached) {
        const std::string name = animal::AnimalFileName(id);
        fs::copy_file(fs::path(PELLIX_BUNDLE_DIR) / name, folder / "animals" / name, ec);
        if (ec)
            std::fprintf(stderr, "pellix-animal-shots: no %s bundle: %s\n", name.c_str(),
                         ec.message().c_str());
    }
    return folder;
}

int Shot(const fs::path& out, const char* name, const Player& who,
         std::initializer_list<int32_t> cached, const char* scene,
         std::function<bool(int)> afterFrame) {
    engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
    Nimbrel::GDPRConsent::RecordConsent();
    engine::Preferences::Get().SetInt(MenuManager::kHasMetaKey, 1);
    PlayerData pd;
    pd.level = who.level;
    pd.lives = 5;
    pd.coins = 350;
    pd.currentAnimal = who.currentAnimal;
    pd.chosenAnimal = who.chosenAnimal;
    pd.starChests = who.starChests;
    pd.lastSeenStarChests = who.lastSeen;
    // The day's wheel and the impulsive offers would cover every shot: all already seen to.
    pd.lastDaily = SaveManager::LocalDayOfYear();
    pd.purchases = {"pellix.pack.starter"};
    SaveManager::playerData = pd;
    SaveManager::SavePlayerData();
    const fs::path data = DataFolder(out, cached);
    GameWindowOptions o;
    o.offscreen = true;
    o.withAudio = false;
    o.firstScene = scene;
    o.frames = 900;
    o.dataFolder = data.string();
    o.screenshot = (out / name).string();
    o.afterFrame = std::move(afterFrame);
    const int rc = RunGameWindow(o);
    std::error_code ec;
    fs::remove_all(data, ec);
    return rc;
}

// The download that never ends here (no server) shown part-way: set after the manager's own
// frame step has copied the request's progress, before the screens read it. Called on one frame
// of a run (the engine's reset at the run's end takes the hook out).
void Downloading(int32_t id, float progress) {
    engine::Engine::AddFrameHook(engine::FrameStage::BeforeUpdate, [id, progress] {
        if (auto* am = animal::AnimalManager::instance; am != nullptr && am->IsQueued(id))
            am->Queue[id].progress = progress;
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pellix-animal-shots OUT_DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    fs::create_directories(out);
    DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
    settings.levelsToUnlockNewAnimal = 10;
    StaticData::InstallGameSettings(&settings);
    engine::Localization::Get().LoadDefault();
    // A fixed ordinary day (the end of May): no seasonal offer, the same shots every run.
    engine::ManualClock clock{1'748'606'400.0};
    clock.SetFollowFrames(true);
    engine::Clock::Install(&clock);
    constexpr int32_t kTiger = 1, kCrocodile = 2;
    const std::initializer_list<int32_t> kEveryBundle = {1,  2,  3,  4,  5,  6,  7,  8, 9,
                                                         10, 11, 12, 13, 14, 15, 16, 17};
    int rc = 0;

    rc |= Shot(out, "home_animal.png", {}, {kTiger, kCrocodile}, "Menu",
               [](int f) { return f >= 90; });
    Player won;
    won.starChests = 15;
    rc |= Shot(out, "home_cheer.png", won, {kTiger, kCrocodile}, "Menu",
               [](int f) { return f >= 40; });
    rc |= Shot(out, "picker.png", {}, {kTiger}, "Menu", [](int f) {
        if (f == 30 && NavigationBar::instance != nullptr) NavigationBar::instance->ClickOnBtn(2);
        if (f == 30) Downloading(kCrocodile, 0.45f);
        return f >= 90;
    });
    Player chest;
    chest.level = 20;
    chest.currentAnimal = kTiger;
    rc |= Shot(out, "pet_download.png", chest, {kTiger}, "Menu", [](int f) {
        if (f == 30 && MenuManager::instance != nullptr) MenuManager::instance->OpenChest(false);
        if (f == 30) Downloading(kCrocodile, 0.6f);
        return f >= 70;
    });
    // Every animal on the home screen, all of them unlocked and cached.
    Player all;
    all.level = 180;
    all.currentAnimal = animal::kLastAnimal;
    all.starChests = all.lastSeen = 5;
    for (int32_t id = 0; id < animal::kAnimalCount; ++id) {
        all.chosenAnimal = id;
        const std::string file = "home-" + animal::AnimalFileName(id) + ".png";
        rc |= Shot(out, file.c_str(), all, kEveryBundle, "Menu", [](int f) { return f >= 90; });
    }
    // The unlock scene, entered from the home screen as the pet chest does.
    auto unlock = [](int tapAt, int shotAt) {
        return [tapAt, shotAt](int f) {
            if (f == 10) engine::SceneManager::LoadScene(animal::NewPetAnimation::kName);
            if (f == tapAt && animal::NewPetAnimation::instance != nullptr)
                animal::NewPetAnimation::instance->Tap();
            return f >= shotAt;
        };
    };
    rc |= Shot(out, "new_animal_fall.png", chest, {kTiger, kCrocodile}, "Menu", unlock(-1, 50));
    rc |= Shot(out, "new_animal_tap.png", chest, {kTiger, kCrocodile}, "Menu", unlock(-1, 200));
    rc |= Shot(out, "new_animal_landed.png", chest, {kTiger, kCrocodile}, "Menu", unlock(180, 215));
    return rc;
}
