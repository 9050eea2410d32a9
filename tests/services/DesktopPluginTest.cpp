#include <algorithm>
#include <filesystem>
#include <fstream>

#include "services/Analytics.h"
#include "services/DesktopNativePlugin.h"
#include "services/ServicesFixture.h"
#include "services/TempDir.h"
#include "services/TestCollector.h"

using namespace Nimbrel;
using services_test::PumpUntil;
using services_test::ServicesTest;
using services_test::TempDir;

namespace {
class DesktopPlugin : public ServicesTest {
protected:
    // Initialize with the desktop plugin (the default) in a data folder of its own.
    void Launch(std::string remoteUrl = {}) {
        ServicesEnvironment env;
        env.dataFolder = dir.path;
        env.resourceFolder = resources.path;
        env.settings.remoteConfigUrl = remoteUrl;
        env.http = &http;
        env.pluginFactory = nullptr;
        env.settingsGiven = true;
        env.utcNowMs = [this] { return now; };
        NimbrelManager::Configure(std::move(env));
        NimbrelManager::Initialize();
    }
    DesktopNativePlugin& Plugin() {
        return *static_cast<DesktopNativePlugin*>(NimbrelManager::nimbrelManager.get());
    }
    void Frames(float seconds, float step = 0.1f) {
        for (float t = 0; t < seconds - 1e-4f; t += step)
            NimbrelManager::Update(step);
    }
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }
    TempDir dir, resources;
    pellix::engine::Http http;
};
}  // namespace

TEST_F(DesktopPlugin, RewardedAdvertWatchedToTheEnd) {
    Launch();
    EXPECT_FALSE(NimbrelManager::RewardedAvailable());
    Frames(3.2f);  // loaded a few seconds after start
    ASSERT_TRUE(NimbrelManager::RewardedAvailable());
    std::vector<bool> outcomes;
    NimbrelManager::PlayRewarded([&](bool ok) { outcomes.push_back(ok); });
    EXPECT_EQ(Plugin().CurrentOverlay().kind, DesktopNativePlugin::OverlayKind::Rewarded);
    Frames(5.2f);  // the countdown runs out: the reward is earned
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_TRUE(Plugin().CurrentOverlay().rewardEarned);
    Plugin().CloseOverlay();  // then "closed", which changes nothing more
    Frames(0.2f);
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(Plugin().CurrentOverlay().kind, DesktopNativePlugin::OverlayKind::None);
    EXPECT_FALSE(NimbrelManager::RewardedAvailable());
    Frames(3.2f);  // the next one loads after the show
    EXPECT_TRUE(NimbrelManager::RewardedAvailable());
}

TEST_F(DesktopPlugin, RewardedAdvertClosedEarlyAndWithNoneReady) {
    Launch();
    Frames(3.2f);
    std::vector<bool> outcomes;
    NimbrelManager::PlayRewarded([&](bool ok) { outcomes.push_back(ok); });
    Frames(2.0f);
    Plugin().CloseOverlay();
    Frames(6.0f);
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    // Nothing ready: the advert ends at once, unwatched, instead of leaving the game waiting.
    NimbrelManager::Shutdown();
    Launch();
    NimbrelManager::PlayRewarded([&](bool ok) { outcomes.push_back(ok); });
    Frames(0.1f);
    EXPECT_EQ(outcomes, (std::vector<bool>{false, false}));
    EXPECT_FALSE(NimbrelManager::RewardedPlaying());
}

TEST_F(DesktopPlugin, InterstitialBannerAndConsoleCalls) {
    Launch();
    NimbrelManager::ShowInterstitial();
    EXPECT_EQ(Plugin().CurrentOverlay().kind, DesktopNativePlugin::OverlayKind::Interstitial);
    Plugin().CloseOverlay();  // not closable during its first seconds
    EXPECT_EQ(Plugin().CurrentOverlay().kind, DesktopNativePlugin::OverlayKind::Interstitial);
    Frames(2.1f);
    Plugin().CloseOverlay();
    EXPECT_EQ(Plugin().CurrentOverlay().kind, DesktopNativePlugin::OverlayKind::None);
    NimbrelManager::ShowBanner();
    EXPECT_TRUE(Plugin().BannerVisible());
    NimbrelManager::HideBanner();
    EXPECT_FALSE(Plugin().BannerVisible());
    NimbrelManager::Vibrate(300);
    NimbrelManager::ShowNativeReview();
    const auto& log = Plugin().ConsoleLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "Vibrate 300 ms"), log.end());
    EXPECT_EQ(log.back().rfind("ShowNativeReview", 0), 0u);
}

TEST_F(DesktopPlugin, RemoteConfigurationFromTheDataFolderThenTheBundledDefault) {
    Write(resources.path + "/data/services/remote_config.json", R"({"first_level_to_menu":"3"})");
    Write(dir.path + "/remote_config.json", R"({"first_level_to_menu":"5"})");
    Launch();
    EXPECT_FALSE(NimbrelManager::IsRemoteConfigReady());  // delivered between frames
    Frames(0.1f);
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("first_level_to_menu"), "5");

    NimbrelManager::Shutdown();
    Write(dir.path + "/remote_config.json", "{broken");
    Launch();
    Frames(0.1f);
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("first_level_to_menu"), "3");
}

TEST_F(DesktopPlugin, RemoteConfigurationFetchedFromTheConfiguredAddress) {
    services_test::TestCollector server;
    Write(resources.path + "/data/services/remote_config.json", R"({"speed_slow":"bundled"})");
    Launch(server.Url() + "/config");
    ASSERT_TRUE(
        PumpUntil(NimbrelManager::IsRemoteConfigReady, [] { NimbrelManager::Update(0.016f); }));
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("speed_slow"), "0.7");

    NimbrelManager::Shutdown();
    server.configStatus = 500;  // a failed fetch falls back to the files
    Launch(server.Url() + "/config");
    ASSERT_TRUE(
        PumpUntil(NimbrelManager::IsRemoteConfigReady, [] { NimbrelManager::Update(0.016f); }));
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("speed_slow"), "bundled");
}
