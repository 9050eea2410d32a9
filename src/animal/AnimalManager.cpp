/*
 * Keeps the cache folder stocked with bundles up to one animal past the player's level, and holds
 * a single model loaded from it. CheckQueue sorts each id into Available or Queue; Update polls
 * the one running request and passes its answer to Store, or to Failed when the fetch or Store
 * fails. GetAnimal reads from the cache and sends a bundle that will not load back to the queue.
 * AddToQueue starts the first request itself, but after that the queue advances only through calls
 * to Update. The state has no lock.
 */
#include "animal/AnimalManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/core/Saturate.h"
#include "engine/io/Files.h"
#include "engine/io/Http.h"
#include "engine/render/Renderable.h"

namespace pellix::animal {
namespace fs = std::filesystem;
using engine::anim::PuppetModelPtr;

namespace {

// Only the downloadable animals: the Elephant ships in the package.
bool IsBundleAnimal(int32_t id) {
    return id >= 1 && id <= kLastAnimal;
}

// Size and change time of a cached file: a file verified once is not read again while these hold
// (checking every bundle at each visit of the home screen would cost a noticeable pause).
struct FileStamp {
    uintmax_t size = 0;
    fs::file_time_type time{};
    bool operator==(const FileStamp&) const = default;
};

// The error_code overloads turn a file that vanishes between these calls into nullopt instead of
// an exception.
std::optional<FileStamp> StampOf(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    FileStamp stamp;
    stamp.size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    stamp.time = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return stamp;
}

void RemoveFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace

struct AnimalManager::Download {
    std::shared_ptr<const engine::HttpOperation> op;  // the running request, if any
    int32_t id = 0;                                   // whose bundle it fetches
    float waitLeft = 0;                               // game seconds before the next try
    std::map<int32_t, FileStamp> verified;            // cache files verifyBundle accepted
};

AnimalManager* AnimalManager::instance = nullptr;

AnimalManager* AnimalManager::Create(Deps deps) {
    if (instance) return instance;
    instance = new AnimalManager(std::move(deps));
    return instance;
}

void AnimalManager::DestroyInstance() {
    delete instance;
    instance = nullptr;
}

AnimalManager::AnimalManager(Deps deps)
    : deps_(std::move(deps)), download_(std::make_unique<Download>()) {}

AnimalManager::~AnimalManager() {
    // A finished operation needs no cancelling, even if Update has not collected it yet.
    if (download_->op && !download_->op->isDone) http().Cancel(download_->op);
    if (instance == this) instance = nullptr;
}

engine::Http& AnimalManager::http() const {
    return deps_.http ? *deps_.http : engine::Http::Shared();
}

int32_t AnimalManager::GetActualCurrenAnimal() const {
    const int32_t step = deps_.levelsToUnlockNewAnimal;
    if (step <= 0 || !deps_.level) return 0;
    const double unlocked = std::floor(double(deps_.level()) / double(step));
    // Level 37 with a step of 10 gives floor(3.7) = 3. A negative level clamps to 0, the built-in
    // animal.
    return std::clamp(engine::SaturatingTrunc(unlocked), 0, kLastAnimal);
}

std::string AnimalManager::CachePath(int32_t id) const {
    if (!IsAnimal(id)) return {};
    return (fs::path(deps_.cacheFolder) / AnimalFileName(id)).string();
}

bool AnimalManager::IsAvailable(int32_t id) const {
    return std::find(Available.begin(), Available.end(), id) != Available.end();
}

float AnimalManager::Progress(int32_t id) const {
    auto it = Queue.find(id);
    if (it != Queue.end()) return it->second.progress;
    return IsAvailable(id) ? 1.0f : 0.0f;
}

float AnimalManager::RetryDelay() const {
    if (attempt <= 0) return 0;
    // This also bounds the shift below, which would be undefined for large counts. Attempt 8 still
    // waits 256 s; attempt 9 would give 512 and gets 300.
    if (attempt >= 9) return kMaxRetryDelay;  // 2^9 is already past the cap
    return std::min(float(1 << attempt), kMaxRetryDelay);
}

float AnimalManager::WaitLeft() const {
    return download_->op ? 0.0f : download_->waitLeft;
}

// Dropping the stamp as well makes the next CheckQueue read and verify the file again rather than
// trust the old result.
void AnimalManager::Forget(int32_t id) {
    Available.erase(std::remove(Available.begin(), Available.end(), id), Available.end());
    download_->verified.erase(id);
}

void AnimalManager::CheckQueue() {
    // Fetching one animal ahead means its bundle can be ready before the level unlocks it: with 3
    // unlocked, ids 1 to 4 are checked.
    const int32_t last = std::min(GetActualCurrenAnimal() + 1, kLastAnimal);
    for (int32_t id = 1; id <= last; ++id) {
        // A queued id belongs to the download routine, which writes its cache file when the
        // request succeeds.
        if (IsQueued(id)) continue;
        const std::string path = CachePath(id);
        const std::optional<FileStamp> stamp = StampOf(path);
        bool usable = false;
        if (stamp) {
            auto known = download_->verified.find(id);
            // An unchanged size and time stand for the earlier verification, so the bytes are not
            // read.
            if (known != download_->verified.end() && known->second == *stamp) {
                usable = true;
            } else if (auto bytes = engine::Files::ReadText(path)) {
                std::string why;
                usable = deps_.verifyBundle && deps_.verifyBundle(id, *bytes, &why);
                if (!usable) {
                    std::fprintf(
                        stderr,
                        "pellix: the cached %s bundle is unusable (%s); fetching it again\n",
                        AnimalFileName(id).c_str(), why.c_str());
                }
            }
        }
        if (usable) {
            download_->verified[id] = *stamp;
            if (!IsAvailable(id)) Available.push_back(id);
            continue;
        }
        // Forget has to come before AddToQueue, which ignores an id that is still in Available.
        Forget(id);
        if (stamp) RemoveFile(path);
        AddToQueue(id, path);
    }
}

void AnimalManager::AddToQueue(int32_t id, std::string path) {
    if (!IsBundleAnimal(id) || IsQueued(id) || IsAvailable(id)) return;
    if (path.empty()) path = CachePath(id);
    Queue[id] = DownloadElement{std::move(path), 0.0f};
    // While the routine is active, a new id only joins the map. It neither starts a second request
    // nor cuts short a retry wait.
    if (!downloadingQueue) {
        downloadingQueue = true;
        StartRequest();
    }
}

void AnimalManager::StartRequest() {
    Download& d = *download_;
    if (Queue.empty()) {
        downloadingQueue = false;
        return;
    }
    // The map is ordered by id, so begin() is the lowest. The id is kept in d.id because a lower
    // one may be queued while this request runs, and begin() would then name the wrong bundle.
    d.id = Queue.begin()->first;
    Queue.begin()->second.progress = 0;
    std::string url = deps_.assetBaseUrl;
    if (!url.empty() && url.back() != '/') url += '/';
    url += kBundleFolder;
    url += AnimalFileName(d.id);
    engine::HttpOptions options;
    options.maxBodyBytes = kMaxBundleBytes;
    options.timeoutMs = 5 * 60 * 1000;  // 16 MiB over a slow mobile line
    options.followRedirects = true;     // Http follows https targets only
    d.op = http().Get(std::move(url), {}, {}, options);
}

void AnimalManager::Update(float dt) {
    if (!downloadingQueue) return;
    Download& d = *download_;
    if (d.op) {
        auto it = Queue.find(d.id);
        const float p = d.op->progress;
        if (it != Queue.end())
            it->second.progress = std::isfinite(p) ? std::clamp(p, 0.0f, 1.0f) : 0;
        if (!d.op->isDone) return;
        // Taking the operation out of d.op marks the routine as idle, so later calls to Update go
        // on to the wait below instead of handling the same answer twice.
        const std::shared_ptr<const engine::HttpOperation> op = std::move(d.op);
        d.op.reset();
        if (it != Queue.end()) {
            if (!op->Succeeded()) {
                Failed(d.id,
                       op->isNetworkError ? op->error : "HTTP " + std::to_string(op->responseCode));
                // The entry stays in Queue, so the same id is eligible for the next try. The
                // countdown starts with the next Update.
                return;
            }
            if (!Store(d.id, std::string(op->body.begin(), op->body.end()), it->second.path)) {
                // The reason is empty because Store has already printed its own message.
                Failed(d.id, "");
                return;
            }
            it->second.progress = 1;
            // The entry must leave Queue before StartRequest runs below, or the same bundle would
            // be fetched again.
            Queue.erase(it);
            if (!IsAvailable(d.id)) Available.push_back(d.id);
            attempt = 0;
        }
    }
    // After a first failure the wait is 2 s: with dt = 0.5 the fourth call brings it to 0 and
    // sends the request. After a success there is no wait, so the next bundle starts in the same
    // call.
    if (d.waitLeft > 0) {
        d.waitLeft -= dt;
        if (d.waitLeft > 0) return;
        d.waitLeft = 0;
    }
    StartRequest();
}

bool AnimalManager::Store(int32_t id, const std::string& body, const std::string& path) {
    std::string why;
    // With no verifyBundle set, every download is refused, just as CheckQueue accepts no cached
    // file without one.
    if (!deps_.verifyBundle || !deps_.verifyBundle(id, body, &why)) {
        std::fprintf(stderr, "pellix: the downloaded %s bundle is refused: %s\n",
                     AnimalFileName(id).c_str(), why.c_str());
        return false;
    }
    std::string error;
    const fs::path target(path);
    if (!engine::Files::MakeFolders(target.parent_path(), &error) ||
        !engine::Files::WriteAllAtomic(target, body, &error)) {
        std::fprintf(stderr, "pellix: the %s bundle could not be cached: %s\n",
                     AnimalFileName(id).c_str(), error.c_str());
        return false;
    }
    // Recording the stamp now spares CheckQueue a second read of bytes that were just verified. If
    // it cannot be taken, the bundle still counts as stored.
    if (auto stamp = StampOf(path)) download_->verified[id] = *stamp;
    return true;
}

void AnimalManager::Failed(int32_t id, const std::string& why) {
    // Saturating keeps a long run of failures from wrapping to a negative count, for which
    // RetryDelay returns 0.
    attempt = engine::SaturatingAdd(attempt, 1);
    download_->waitLeft = RetryDelay();
    if (!why.empty()) {
        std::fprintf(stderr, "pellix: the %s bundle could not be fetched (%s); next try in %g s\n",
                     AnimalFileName(id).c_str(), why.c_str(), double(download_->waitLeft));
    }
}

PuppetModelPtr AnimalManager::GetAnimal(int32_t id) {
    // Repeated calls for the loaded animal share one model and touch neither the disk nor the
    // chosen animal.
    if (id == loadedId && loadedAnimal) return loadedAnimal;
    if (id == 0 || !IsAvailable(id)) return LoadDefaultAnimal();
    // Only one animal is held: the old one goes before the new one is read.
    loadedAnimal.reset();
    const std::string path = CachePath(id);
    PuppetModelPtr model;
    if (auto bytes = engine::Files::ReadText(path); bytes && deps_.loadBundle) {
        model = deps_.loadBundle(id, *bytes);
    }
    if (!model) {
        std::fprintf(stderr, "pellix: the cached %s bundle cannot be loaded; fetching it again\n",
                     AnimalFileName(id).c_str());
        // The default is loaded first, so the caller gets a model at once while the bundle is
        // fetched again. Forget must then precede AddToQueue, as in CheckQueue.
        PuppetModelPtr fallback = LoadDefaultAnimal();
        Forget(id);
        RemoveFile(path);
        AddToQueue(id, path);
        return fallback;
    }
    // The id, name and model change together only after a successful load, since SetAmbientLight
    // relies on loadedId matching the model.
    loadedId = id;
    animalStr = std::string(AnimalName(id));
    loadedAnimal = std::move(model);
    return loadedAnimal;
}

PuppetModelPtr AnimalManager::LoadDefaultAnimal() {
    // An Elephant already in memory is reused. The null test matters because GetAnimal may have
    // released the old model before its load failed.
    if (loadedId != 0 || !loadedAnimal) {
        loadedAnimal.reset();
        if (deps_.loadDefault) loadedAnimal = deps_.loadDefault();
    }
    loadedId = 0;
    animalStr = std::string(AnimalName(0));
    // This also runs when the requested animal is merely not cached yet, so the player's choice
    // falls back to 0 in that case too.
    if (deps_.setChosenAnimal) deps_.setChosenAnimal(0);
    return loadedAnimal;
}

// Uses the animal loaded at the time of the call, so it has to be called again after GetAnimal
// switches to another one.
void AnimalManager::SetAmbientLight() const {
    engine::RenderSettings::ambientLight = AmbientColor::GetColor(loadedId);
}

}  // namespace pellix::animal
