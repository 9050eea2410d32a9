#pragma once
// The one door from the game to the outside services: adverts, Firebase, review, vibration (the
// native plugin), analytics and the remote configuration (Analytics), the rewarded state
// (AdManager). Static only; Initialize() is called when the home scene starts (every time; only
// the first call does anything) and what it creates lives until the process ends.
//
//   Nimbrel::NimbrelManager::Initialize();
//   Nimbrel::NimbrelManager::GameAnalyticsDesign("level_start:12", 0);
//   auto s = Nimbrel::NimbrelManager::GetRemoteConfig("speed_slow");  // "" → keep the built-in
//   if (Nimbrel::NimbrelManager::RewardedAvailable())
//       Nimbrel::NimbrelManager::PlayRewarded([](bool watched) { ... });
//
// The frame loop calls NimbrelManager::Update(dt) once per frame on the main thread: it delivers
// the plugin's messages, polls HTTP, runs the analytics timers and senders and the plugin's own
// frame work.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "services/GameAnalyticsClient.h"
#include "services/NativePlugin.h"
#include "services/Settings.h"

namespace pellix::engine {
class Http;
}

namespace Nimbrel {

class Analytics;
class AdManager;

// True when the player watched the advert to its reward, false when it was closed before.
using OnRewardedCompleted = std::function<void(bool success)>;

// What Initialize() uses; set with Configure() before it (defaults otherwise).
struct ServicesEnvironment {
    std::string dataFolder;      // event queue, services.json, remote_config.json; empty: none
    std::string resourceFolder;  // holds data/services/remote_config.json; empty: the package
    ServiceSettings settings;    // Load(dataFolder) when left default and dataFolder is set
    bool settingsGiven = false;  // true: use `settings` as given
    // Makes the plugin object; empty: the desktop plugin.
    std::function<std::unique_ptr<NativePlugin>()> pluginFactory;
    // UTC now in milliseconds; empty: the system clock.
    std::function<int64_t()> utcNowMs;
    // The HTTP client polled by Update; null: engine::Http::Shared().
    pellix::engine::Http* http = nullptr;
    // A development run: GameAnalytics design and progression events are not sent.
    bool developmentRun = false;
};

class NimbrelManager {
public:
    static void Configure(ServicesEnvironment environment);
    static void Initialize();
    static void Update(float deltaSeconds);
    // The platform's pause / resume notification.
    static void OnApplicationPause(bool paused);

    static void GA(const std::string& page, const std::string& category, const std::string& action,
                   int32_t amount);
    static void GameAnalyticsProgression(GAProgressionStatus progressionStatus,
                                         const std::string& progression01,
                                         const std::string& progression02,
                                         const std::string& progression03, int score);
    static void GameAnalyticsDesign(const std::string& eventName, float eventValue);
    static void GameAnalyticsUpdateCurrency(const std::string& currency, int amount,
                                            const std::string& where, const std::string& how);
    static std::string GetRemoteConfig(const std::string& key);
    static bool IsRemoteConfigReady();
    static void ShowInterstitial();
    static void PlayRewarded(OnRewardedCompleted callback);
    static void OnRewardedFinished(bool status);
    static bool RewardedPlaying();
    static bool RewardedAvailable();
    static void RegisterFCM() {}
    static void FBDeepLinkCallback(const std::string& data);
    static void SetFirebaseUserProperty(const std::string& property, const std::string& value);
    static void LogFirebaseEvent(const std::string& eventName);
    static void Vibrate(int32_t ms);
    static void IAP(int32_t microAmount, const std::string& currency,
                    const std::string& transactionId);
    static void ShowNativeReview();
    static void HideBanner();
    static void ShowBanner();
    static void AskForNotificationPermission();

    static bool isInitialized;
    static std::unique_ptr<NativePlugin> nimbrelManager;  // the plugin object
    static OnRewardedCompleted onRewardedCompleted;

    static const ServicesEnvironment& Environment();
    static int64_t UtcNowMs();
    static pellix::engine::Http& HttpClient();
    // Tests: ends everything Initialize made, as a new process would start.
    static void Shutdown();
};

}  // namespace Nimbrel
