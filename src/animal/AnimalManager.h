#pragma once
// The process-wide owner of the animals: which bundles are cached, the one-at-a-time download
// queue with its retry delay, and the one animal model in memory. Created by the home screen or the
// first launch when the game runs with animals; its existence means the animal variant is on.
//
//   AnimalManager::Create(deps);                 // once per process
//   AnimalManager::instance->CheckQueue();       // home screen start
//   auto model = AnimalManager::instance->GetAnimal(player.chosenAnimal);
//   every frame: AnimalManager::instance->Update(dt)   (steps the download routine)
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animal/Animals.h"
#include "engine/anim/Puppet.h"
#include "engine/core/Color.h"

namespace pellix::animal {

class AnimalManager {
public:
    struct DownloadElement {
        std::string path;       // the cache file to write
        float progress = 0;     // the running download's progress, 0..1
    };

    // What the manager needs from the outside, injected so tests can drive it.
    struct Deps {
        std::string cacheFolder;                // the player's data folder
        std::string assetBaseUrl;               // "https://.../" (address rule of engine::Http)
        int32_t levelsToUnlockNewAnimal = 10;   // from the settings record
        // The built-in Elephant (the package); never null in the game.
        std::function<engine::anim::PuppetModelPtr()> loadDefault;
        // A cached bundle's bytes -> model; null when it cannot be read (bad zip, hash, no rig).
        std::function<engine::anim::PuppetModelPtr(int32_t id, const std::string& bytes)> loadBundle;
        // Whether downloaded bytes are a sound bundle of that animal (checked before caching).
        std::function<bool(int32_t id, const std::string& bytes, std::string* why)> verifyBundle;
        // The player's level and chosen animal (read and reset through these).
        std::function<int32_t()> level;
        std::function<void(int32_t)> setChosenAnimal;   // not saved here
    };

    static AnimalManager* instance;
    static AnimalManager* Create(Deps deps);  // the live one if one exists
    static void DestroyInstance();            // tests and shutdown

    // floor(level / levelsToUnlockNewAnimal): the highest animal the level unlocks.
    int32_t GetActualCurrenAnimal() const;
    void CheckQueue();
    void AddToQueue(int32_t id, std::string path);
    engine::anim::PuppetModelPtr GetAnimal(int32_t id);
    engine::anim::PuppetModelPtr LoadDefaultAnimal();
    engine::anim::PuppetModelPtr GetLoadedAnimal() const { return loadedAnimal; }
    // The scene's ambient light for the loaded animal (RenderSettings::ambientLight).
    void SetAmbientLight() const;
    // Steps the download routine (game time); call once a frame.
    void Update(float dt);

    std::string CachePath(int32_t id) const;
    bool IsAvailable(int32_t id) const;
    bool IsQueued(int32_t id) const { return Queue.count(id) != 0; }
    float Progress(int32_t id) const;   // 0 when not queued
    float RetryDelay() const;           // seconds the routine waits before the next try

    std::string animalStr = "Elephant";
    engine::anim::PuppetModelPtr loadedAnimal;
    int32_t loadedId = 0;
    int32_t attempt = 0;
    std::map<int32_t, DownloadElement> Queue;
    bool downloadingQueue = false;
    std::vector<int32_t> Available;

private:
    explicit AnimalManager(Deps deps);
    Deps deps_;
    struct Download;
    std::shared_ptr<Download> download_;
};

// The ambient grey per animal: (v, v, v, 1); the Elephant's value for an id without entry.
struct AmbientColor {
    static engine::Color GetColor(int32_t animal);
    static float Level(int32_t animal);
};

}  // namespace pellix::animal
