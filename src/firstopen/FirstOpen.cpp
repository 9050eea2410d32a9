/*
 * Decides which variant of the game a new player gets and then loads the board. Start puts up the
 * consent if needed and starts Run, which waits frame by frame for the remote configuration, calls
 * Decide and changes the scene. Decide leaves its result in StaticData, the preferences and a user
 * property, and it must finish before the board loads.
 */
#include "firstopen/FirstOpen.h"

#include <algorithm>
#include <cctype>

#include "animal/AnimalManager.h"
#include "data/SaveManager.h"
#include "engine/core/Time.h"
#include "engine/io/PreferenceStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "services/NimbrelManager.h"
#include "services/gdpr/GDPRConsent.h"
#include "services/gdpr/ui/GDPRManager.h"
#include "settings/StaticData.h"

namespace pellix {

namespace {

bool ConfigReady() {
    return FirstOpen::remoteConfigReady ? FirstOpen::remoteConfigReady()
                                        : Nimbrel::NimbrelManager::IsRemoteConfigReady();
}

std::string Config(const std::string& key) {
    return FirstOpen::remoteConfig ? FirstOpen::remoteConfig(key)
                                   : Nimbrel::NimbrelManager::GetRemoteConfig(key);
}

}  // namespace

void FirstOpen::Register() {
    engine::SceneManager::RegisterScene(kName, [](engine::Scene&) { Build(); });
}

void FirstOpen::Build() {
    engine::GameObject::Create("FirstOpen")->AddComponent<FirstOpen>();
}

std::optional<bool> FirstOpen::ParseMeta(std::string_view value) {
    // The cast is needed because isspace is undefined for negative char values; tolower below
    // takes unsigned char for the same reason.
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!value.empty() && blank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && blank(value.back()))
        value.remove_suffix(1);
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "true") return true;
    if (lower == "false") return false;
    return std::nullopt;
}

void FirstOpen::Start() {
    // The consent comes first: it stays over the board (whose intro waits for it) until answered,
    // so its manager is kept across the scene change.
    if (!Nimbrel::GDPRConsent::HasConsent() && !Nimbrel::GDPRManager::showingGDPR) {
        engine::DontDestroyOnLoad(Nimbrel::GDPRManager::Show()->gameObject());
    }
    StartRoutine(Run());
}

engine::Routine FirstOpen::Run() {
    waited = 0;
    // Ends on whichever comes first, readiness or the time limit; a configuration that is ready at
    // once costs no frame.
    while (!ConfigReady() && waited < kMaxWait) {
        co_await engine::NextFrame();
        waited += engine::Time::deltaTime();
    }
    Decide();
    engine::SceneManager::LoadScene("Board");
}

void FirstOpen::Decide() {
    // Asked again because the wait may have timed out. Without a configuration, or with a value
    // ParseMeta rejects, isSimpleVersion keeps its earlier setting.
    if (ConfigReady()) {
        // The flag is the opposite of the value: " True " parses to true and makes isSimpleVersion
        // false, the animal variant.
        if (std::optional<bool> meta = ParseMeta(Config("meta")))
            StaticData::isSimpleVersion = !*meta;
    }
    auto& prefs = engine::Preferences::Get();
    if (StaticData::isSimpleVersion) {
        prefs.SetInt("hasmeta", 0);
        variant = "classic";
    } else {
        prefs.SetInt("hasmeta", 1);
        variant = "animal";
        if (animal::AnimalManager::instance == nullptr && createAnimalManager)
            createAnimalManager();
        // Read again after the hook, which may be empty; without a manager the variant is still
        // "animal" but nothing is loaded. Missing player data falls back to animal 0.
        if (animal::AnimalManager* am = animal::AnimalManager::instance) {
            // Loaded now so that the board can seat it on the shooter.
            am->GetAnimal(SaveManager::playerData ? SaveManager::playerData->chosenAnimal : 0);
            am->CheckQueue();
        }
    }
    Nimbrel::NimbrelManager::SetFirebaseUserProperty("meta_version", variant);
    done = true;
}

}  // namespace pellix
