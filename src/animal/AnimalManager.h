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

#include "animal/AmbientColor.h"
#include "data/Animals.h"
#include "engine/anim/Puppet.h"

namespace pellix::engine {
class Http;
}

namespace pellix::animal {

class AnimalManager {
public:
    struct DownloadElement {
        std::string path;    // the cache file to write
        float progress = 0;  // the running download's progress, 0..1
    };

    // What the manager needs from the outside, injected so tests can drive it.
    struct Deps {
        std::string cacheFolder;               // the player's data folder
        std::string assetBaseUrl;              // "https://.../" (address rule of engine::Http)
        int32_t levelsToUnlockNewAnimal = 10;  // from the settings record
        // The built-in Elephant (the package); never null in the game.
        std::function<engine::anim::PuppetModelPtr()> loadDefault;
        // A cached bundle's bytes -> model; null when it cannot be read (bad zip, hash, no rig).
        std::function<engine::anim::PuppetModelPtr(int32_t id, const std::string& bytes)>
            loadBundle;
        // Whether downloaded bytes are a sound bundle of that animal (checked before caching).
        std::function<bool(int32_t id, const std::string& bytes, std::string* why)> verifyBundle;
        // The player's level and chosen animal (read and reset through these).
        std::function<int32_t()> level;
        std::function<void(int32_t)> setChosenAnimal;  // not saved here
        // The client the downloads go through; null: engine::Http::Shared() (the frame loop
        // polls it). A test passes its own and polls it.
        engine::Http* http = nullptr;
    };

    // Bundles are fetched from here, below Deps::assetBaseUrl, followed by the lower-case name.
    static constexpr const char* kBundleFolder = "pellix/android/animals/";
    // An answer larger than this is refused before it fills memory (a bundle is a few MiB).
    static constexpr uint64_t kMaxBundleBytes = uint64_t(16) << 20;
    // The longest wait between two tries, seconds: a player offline for hours still gets the
    // animal within minutes of coming back.
    static constexpr float kMaxRetryDelay = 300;

    static AnimalManager* instance;
    static AnimalManager* Create(Deps deps);  // the live one if one exists
    static void DestroyInstance();            // tests and shutdown

    ~AnimalManager();
    AnimalManager(const AnimalManager&) = delete;
    AnimalManager& operator=(const AnimalManager&) = delete;

    // floor(level / levelsToUnlockNewAnimal): the highest animal the level unlocks, never past
    // the last animal (0 when the unlock step is not positive).
    int32_t GetActualCurrenAnimal() const;
    // Rebuilds Available from the cache for the unlocked animals and the next one (ids 1 ..
    // GetActualCurrenAnimal() + 1, animals only) and queues those missing. A cached file counts
    // only when verifyBundle accepts it; one it refuses is deleted and fetched again.
    void CheckQueue();
    // Queues one bundle (1..kLastAnimal; others, queued and available ids are ignored) and
    // starts the download routine if it is idle.
    void AddToQueue(int32_t id, std::string path);
    // The model of animal `id`; the Elephant when it is 0, not cached, or its bundle cannot be
    // loaded (then the bundle is deleted, fetched again and the chosen animal reset to 0).
    engine::anim::PuppetModelPtr GetAnimal(int32_t id);
    // The built-in Elephant: loadedId 0, animalStr "Elephant", chosen animal reset to 0.
    engine::anim::PuppetModelPtr LoadDefaultAnimal();
    engine::anim::PuppetModelPtr GetLoadedAnimal() const { return loadedAnimal; }
    // The scene's ambient light for the loaded animal (RenderSettings::ambientLight).
    void SetAmbientLight() const;
    // Steps the download routine (game time): one bundle at a time, lowest id first; a failed
    // try waits min(2^attempt, kMaxRetryDelay) seconds, then the same id is tried again.
    void Update(float dt);

    std::string CachePath(int32_t id) const;  // "" for an id that is not an animal
    bool IsAvailable(int32_t id) const;
    bool IsQueued(int32_t id) const { return Queue.count(id) != 0; }
    // The running download's progress while queued, 1 once cached, 0 otherwise.
    float Progress(int32_t id) const;
    // The wait after `attempt` consecutive failures: min(2^attempt, kMaxRetryDelay); 0 for none.
    float RetryDelay() const;
    // Game seconds left before the next try; 0 while a request runs or nothing waits.
    float WaitLeft() const;

    std::string animalStr = "Elephant";
    engine::anim::PuppetModelPtr loadedAnimal;
    int32_t loadedId = 0;
    int32_t attempt = 0;
    std::map<int32_t, DownloadElement> Queue;
    bool downloadingQueue = false;
    std::vector<int32_t> Available;

private:
    explicit AnimalManager(Deps deps);
    engine::Http& http() const;
    void StartRequest();
    // Takes the finished request's answer: true when the bundle was verified and cached.
    bool Store(int32_t id, const std::string& body, const std::string& path);
    void Failed(int32_t id, const std::string& why);
    void Forget(int32_t id);  // out of Available

    Deps deps_;
    struct Download;
    std::unique_ptr<Download> download_;
};

}  // namespace pellix::animal
