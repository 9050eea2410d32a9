/*
 * Connects the AnimalManager to the rest of the game through functions for loading, checking and
 * recording animals. InstallAnimals stores the folder and server address and registers
 * CreateManager, which reads them back when a manager is first wanted. SeatAnimalForBoard calls
 * CreateManager directly for a run that begins on a board. A frame hook steps whatever manager
 * exists, and StopAnimals removes the hook before dropping the manager.
 */
#include "app/AnimalWiring.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "animal/AnimalManager.h"
#include "animal/Bundle.h"
#include "data/Animals.h"
#include "data/SaveManager.h"
#include "engine/anim/Puppet.h"
#include "engine/core/Time.h"
#include "engine/io/Http.h"
#include "engine/render/Resources.h"
#include "engine/resources/Assets.h"
#include "engine/scene/Engine.h"
#include "firstopen/FirstOpen.h"
#include "menu/MenuManager.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix::app {

namespace {

// A frameHook below zero means that no hook is installed.
struct Wiring {
    std::string dataFolder;
    std::string assetBaseUrl;
    int frameHook = -1;
};

// CreateManager is registered as a plain function without arguments, so the settings it needs have
// to live here between the calls.
Wiring& Current() {
    static Wiring w;
    return w;
}

engine::anim::PuppetModelPtr LoadElephant() {
    std::string why;
    auto model = engine::anim::LoadPuppetFromFiles(
        [](std::string_view name) {
            return engine::Assets::Read("animals/elephant/" + std::string(name));
        },
        engine::Resources::Density(), &why);
    if (!model)
        std::fprintf(stderr, "pellix: the packaged Elephant cannot be read: %s\n", why.c_str());
    return model;
}

// Gives null at either of two stages: the bytes are no readable bundle for this animal, or the
// bundle's entries make no puppet. The reason goes to stderr in both cases.
engine::anim::PuppetModelPtr LoadFromBundle(int32_t id, const std::string& bytes) {
    std::string why;
    std::optional<animal::Bundle> bundle = animal::ReadBundle(bytes, animal::AnimalName(id), &why);
    if (!bundle) {
        std::fprintf(stderr, "pellix: the cached %s bundle is refused: %s\n",
                     animal::AnimalFileName(id).c_str(), why.c_str());
        return nullptr;
    }
    const auto& entries = bundle->entries;
    auto model = engine::anim::LoadPuppetFromFiles(
        [&entries](std::string_view name) -> std::optional<std::string> {
            // An absent entry gives nullopt, not an empty string, so the loader can tell a missing
            // file from an empty one.
            auto it = entries.find(std::string(name));
            if (it == entries.end()) return std::nullopt;
            return it->second;
        },
        engine::Resources::Density(), &why);
    if (!model) {
        std::fprintf(stderr, "pellix: the %s bundle holds no usable puppet: %s\n",
                     animal::AnimalFileName(id).c_str(), why.c_str());
    }
    return model;
}

// Can be called repeatedly: an existing manager is kept. It may also leave none, without a data
// folder or when the cache folder cannot be made, so callers must test instance afterwards.
void CreateManager() {
    if (animal::AnimalManager::instance != nullptr) return;
    const Wiring& w = Current();
    if (w.dataFolder.empty()) return;
    const std::filesystem::path cache = std::filesystem::path(w.dataFolder) / "animals";
    // With an error_code the call reports failure here instead of throwing; a folder that already
    // exists is no error.
    std::error_code ec;
    std::filesystem::create_directories(cache, ec);
    if (ec) {
        std::fprintf(stderr, "pellix: no animal cache at %s (%s); only the Elephant is shown\n",
                     cache.string().c_str(), ec.message().c_str());
        return;
    }
    animal::AnimalManager::Deps deps;
    deps.cacheFolder = cache.string();
    deps.assetBaseUrl = w.assetBaseUrl;
    // Without game settings the default in Deps stands.
    if (StaticData::gameSettings != nullptr)
        deps.levelsToUnlockNewAnimal = StaticData::gameSettings->levelsToUnlockNewAnimal;
    deps.loadDefault = LoadElephant;
    deps.loadBundle = LoadFromBundle;
    deps.verifyBundle = [](int32_t id, const std::string& bytes, std::string* why) {
        return animal::VerifyBundle(bytes, animal::AnimalName(id), why);
    };
    // Looks the player data up at each call, so a save loaded or replaced later is followed; level
    // 1 stands in while there is none.
    deps.level = [] { return SaveManager::playerData ? SaveManager::playerData->level : 1; };
    deps.setChosenAnimal = [](int32_t id) {
        if (SaveManager::playerData) SaveManager::playerData->chosenAnimal = id;
    };
    animal::AnimalManager::Create(std::move(deps));
}

}  // namespace

std::optional<std::string> ResolveAssetUrl(const std::optional<std::string>& given,
                                           std::ostream& console, std::string_view fallback) {
    std::string url = given.value_or(std::string(fallback));
    std::string why;
    if (!engine::IsAllowedUrl(url, &why)) {
        if (given) {
            console << "pellix: --asset-url is refused: " << why
                    << " (https, or http to this machine only)\n";
            return std::nullopt;
        }
        // The built-in address fails where no HTTP library loads, a page's own where the page
        // is served over plain http from elsewhere: nothing downloads.
        console << "pellix: the animals cannot be downloaded: " << why << '\n';
    }
    // Reached by a refused fallback too. The empty test must come first, since back() on an empty
    // string is undefined; an empty address becomes "/".
    if (url.empty() || url.back() != '/') url += '/';
    return url;
}

void InstallAnimals(const std::string& dataFolder, const std::string& assetBaseUrl) {
    Wiring& w = Current();
    w.dataFolder = dataFolder;
    w.assetBaseUrl = assetBaseUrl;
    MenuManager::services.createAnimalManager = CreateManager;
    FirstOpen::createAnimalManager = CreateManager;
    // A second install first takes out the earlier hook; otherwise the manager would be stepped
    // twice a frame.
    if (w.frameHook >= 0) engine::Engine::RemoveFrameHook(w.frameHook);
    w.frameHook = engine::Engine::AddFrameHook(engine::FrameStage::BeforeUpdate, [] {
        // The hook is usually in place before a manager is, hence the test on each frame.
        if (animal::AnimalManager::instance != nullptr)
            animal::AnimalManager::instance->Update(engine::Time::deltaTime());
    });
}

void SeatAnimalForBoard() {
    if (StaticData::isSimpleVersion) return;
    CreateManager();
    animal::AnimalManager* am = animal::AnimalManager::instance;
    if (am == nullptr) return;
    am->CheckQueue();
    // Without player data, animal 0 is asked for.
    am->GetAnimal(SaveManager::playerData ? SaveManager::playerData->chosenAnimal : 0);
}

void StopAnimals() {
    Wiring& w = Current();
    if (w.frameHook >= 0) engine::Engine::RemoveFrameHook(w.frameHook);
    // Forgetting the number keeps a second stop, or a later install, from removing a hook that is
    // already gone.
    w.frameHook = -1;
    animal::AnimalManager::DestroyInstance();
}

}  // namespace pellix::app
