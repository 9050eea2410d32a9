/*
 * Creates, drives and ends the service objects, and forwards the game's static calls to them.
 * Configure has to come before Initialize, which settles the settings and then makes the
 * analytics, the plugin and the advert manager. Calls meant for the native side go through
 * CallPlugin by method name; the others reach Analytics or AdManager through their instance
 * pointers. Those pointers are tested before use, so a call made while an object is absent skips
 * it or gives an empty or false answer.
 */
#include "services/NimbrelManager.h"

#include <chrono>
#include <iostream>

#include "engine/io/Http.h"
#include "services/AdManager.h"
#include "services/Analytics.h"
#include "services/DesktopNativePlugin.h"
#include "services/MessageQueue.h"

namespace Nimbrel {

bool NimbrelManager::isInitialized = false;
std::unique_ptr<NativePlugin> NimbrelManager::nimbrelManager;
OnRewardedCompleted NimbrelManager::onRewardedCompleted;

namespace {
ServicesEnvironment& Env() {
    static ServicesEnvironment env;
    return env;
}
// The persistent objects Initialize makes; they live until the process ends.
std::unique_ptr<Analytics>& AnalyticsObject() {
    static std::unique_ptr<Analytics> a;
    return a;
}
std::unique_ptr<AdManager>& AdManagerObject() {
    static std::unique_ptr<AdManager> a;
    return a;
}

// Without a plugin object, before Initialize or after Shutdown, the call is silently dropped.
void CallPlugin(std::string_view method, std::initializer_list<PluginArg> args = {}) {
    if (NimbrelManager::nimbrelManager) NimbrelManager::nimbrelManager->Call(method, args);
}
}  // namespace

// Refused once the services run, because they were built from the stored environment. After
// Shutdown it is accepted again.
void NimbrelManager::Configure(ServicesEnvironment environment) {
    if (isInitialized) {
        std::cerr << "Nimbrel: Configure after Initialize has no effect\n";
        return;
    }
    Env() = std::move(environment);
}

const ServicesEnvironment& NimbrelManager::Environment() {
    return Env();
}

int64_t NimbrelManager::UtcNowMs() {
    if (Env().utcNowMs) return Env().utcNowMs();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

pellix::engine::Http& NimbrelManager::HttpClient() {
    return Env().http ? *Env().http : pellix::engine::Http::Shared();
}

// The flag is set first, so a nested call returns at once. Settings must be in place before the
// objects are made: the desktop plugin's configuration reads the remote configuration address from
// them.
void NimbrelManager::Initialize() {
    if (isInitialized) return;
    isInitialized = true;
    ServicesEnvironment& env = Env();
    Settings::Current() = env.settingsGiven ? env.settings : ServiceSettings::Load(env.dataFolder);
    AnalyticsObject() = std::make_unique<Analytics>(env);
    if (env.pluginFactory) {
        nimbrelManager = env.pluginFactory();
    } else {
        DesktopPluginConfig c;
        c.dataFolder = env.dataFolder;
        c.resourceFolder = env.resourceFolder;
        c.remoteConfigUrl = Settings::Current().remoteConfigUrl;
        // The same client that Update polls, so the plugin's requests advance with the frame loop.
        c.http = &HttpClient();
        nimbrelManager = std::make_unique<DesktopNativePlugin>(std::move(c));
    }
    AdManagerObject() = std::make_unique<AdManager>();
    AnalyticsObject()->InitializeGameAnalytics();
}

void NimbrelManager::Update(float deltaSeconds) {
    if (!isInitialized) return;
    // The order matters: a message posted while HTTP is polled or the plugin updates is delivered
    // by DispatchPending in the same frame, and analytics then runs after the handlers.
    HttpClient().Poll();
    if (nimbrelManager) nimbrelManager->Update(deltaSeconds);
    MessageQueue::DispatchPending();
    if (Analytics::instance) Analytics::instance->Update(deltaSeconds);
}

void NimbrelManager::OnApplicationPause(bool paused) {
    if (Analytics::instance) Analytics::instance->OnApplicationPause(paused);
}

// Tears down in the reverse order of creation. The environment is kept, so a following Initialize
// uses it again unless Configure replaces it.
void NimbrelManager::Shutdown() {
    AdManagerObject().reset();
    nimbrelManager.reset();
    AnalyticsObject().reset();
    onRewardedCompleted = nullptr;
    isInitialized = false;
}

void NimbrelManager::GA(const std::string& page, const std::string& category,
                        const std::string& action, int32_t amount) {
    if (Analytics::instance) Analytics::instance->GA(page, category, action, amount);
}

void NimbrelManager::GameAnalyticsProgression(GAProgressionStatus progressionStatus,
                                              const std::string& progression01,
                                              const std::string& progression02,
                                              const std::string& progression03, int score) {
    // A development run drops the event here, before it reaches Analytics and could be queued.
    if (Env().developmentRun) return;
    if (Analytics::instance)
        Analytics::instance->GameAnalyticsProgression(progressionStatus, progression01,
                                                      progression02, progression03, score);
}

void NimbrelManager::GameAnalyticsDesign(const std::string& eventName, float eventValue) {
    if (Env().developmentRun) return;
    if (Analytics::instance) Analytics::instance->GameAnalyticsDesign(eventName, eventValue);
}

void NimbrelManager::GameAnalyticsUpdateCurrency(const std::string& currency, int amount,
                                                 const std::string& where, const std::string& how) {
    if (!Analytics::instance) return;
    // The sign picks the direction and the amount is passed on as a positive number: 50 adds 50,
    // -30 loses 30, and 0 reports nothing.
    if (amount > 0) {
        Analytics::instance->GameAnalyticsAddCurrency(currency, amount, where, how);
    } else if (amount < 0) {
        // The most negative int has no positive counterpart; it is reported as the largest one.
        const int lost =
            amount == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -amount;
        Analytics::instance->GameAnalyticsLoseCurrency(currency, lost, where, how);
    }
}

std::string NimbrelManager::GetRemoteConfig(const std::string& key) {
    return Analytics::instance ? Analytics::instance->GetRemoteConfig(key) : std::string();
}

bool NimbrelManager::IsRemoteConfigReady() {
    return Analytics::instance && Analytics::instance->remoteConfigFetched;
}

void NimbrelManager::ShowInterstitial() {
    CallPlugin("ShowInterstitial");
}

// The callback is stored and the advert marked as started before the plugin is called, so that
// even an immediate answer finds both in place. Only one callback is held; a new call replaces the
// earlier one.
void NimbrelManager::PlayRewarded(OnRewardedCompleted callback) {
    onRewardedCompleted = std::move(callback);
    if (AdManager::instance) AdManager::instance->RewardedStarted();
    CallPlugin("ShowRewarded");
}

void NimbrelManager::OnRewardedFinished(bool status) {
    // A copy: the callback may start the next advert, which replaces the stored one.
    if (auto cb = onRewardedCompleted) cb(status);
}

bool NimbrelManager::RewardedPlaying() {
    return AdManager::instance && AdManager::instance->rewardedPlaying;
}

bool NimbrelManager::RewardedAvailable() {
    return AdManager::instance && AdManager::instance->RewardedAvailable();
}

// The plugin's name for this call differs from the method's own. Methods are looked up by text, so
// renaming on one side alone would break the call without a compile error.
void NimbrelManager::FBDeepLinkCallback(const std::string& data) {
    CallPlugin("FBDeferredAppLink", {data});
}

void NimbrelManager::SetFirebaseUserProperty(const std::string& property,
                                             const std::string& value) {
    CallPlugin("SetFirebaseUserProperty", {property, value});
}

void NimbrelManager::LogFirebaseEvent(const std::string& eventName) {
    CallPlugin("LogFirebaseEvent", {eventName});
}

void NimbrelManager::Vibrate(int32_t ms) {
    CallPlugin("Vibrate", {ms});
}

// Arguments carry no names, so their order is the contract with the plugin. The amount travels as
// the int32_t alternative of PluginArg, the other two as text.
void NimbrelManager::IAP(int32_t microAmount, const std::string& currency,
                         const std::string& transactionId) {
    CallPlugin("IAP", {microAmount, currency, transactionId});
}

void NimbrelManager::ShowNativeReview() {
    CallPlugin("ShowNativeReview");
}
void NimbrelManager::HideBanner() {
    CallPlugin("HideBanner");
}
void NimbrelManager::ShowBanner() {
    CallPlugin("ShowBanner");
}
void NimbrelManager::AskForNotificationPermission() {
    CallPlugin("AskForNotificationPermission");
}

}  // namespace Nimbrel
