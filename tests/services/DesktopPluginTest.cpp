/*
 * Runs NimbrelManager on its desktop plugin and checks what a game sees of adverts, console calls
 * and remote configuration. Adverts load and count down on the time passed to Update, so tests
 * step through seconds without waiting; only fetches over HTTP are pumped until they finish. Calls
 * go in through the manager, while the overlay, the banner and the console log are read from the
 * plugin itself. Configuration is taken from the address if one is set, then from the data folder,
 * then from the shipped file, so a test writes its files before launching.
 */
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
        // With no factory the manager creates the desktop plugin, which the cast in Plugin()
        // relies on.
        env.pluginFactory = nullptr;
        env.settingsGiven = true;
        env.utcNowMs = [this] { return now; };
        NimbrelManager::Configure(std::move(env));
        NimbrelManager::Initialize();
    }
    // Valid only between Launch and Shutdown; fetch it again after a relaunch.
    DesktopNativePlugin& Plugin() {
        return *static_cast<DesktopNativePlugin*>(NimbrelManager::nimbrelManager.get());
    }
    // Runs seconds / step updates: 3.2 s at 0.1 s are 32 frames. The small margin keeps the
    // rounding error of the sum from adding a 33rd.
    void Frames(float seconds, float step = 0.1f) {
        for (float t = 0; t < seconds - 1e-4f; t += step)
            NimbrelManager::Update(step);
    }
    // Replaces an existing file. The stream is a temporary and closes at the end of the statement,
    // so the text is on disk before the next launch reads it. Zero bytes in the text are written
    // too.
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
    // Still one entry: the callback fires when the reward is earned and not again on closing.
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
    // Two seconds in, the countdown is still running, so closing now forfeits the reward.
    Frames(2.0f);
    Plugin().CloseOverlay();
    // Runs past the moment the countdown would have ended, to show that no late success follows
    // the refusal.
    Frames(6.0f);
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    // Nothing ready: the advert ends at once, unwatched, instead of leaving the game waiting.
    NimbrelManager::Shutdown();
    // After a fresh launch no advert has loaded yet. The outcomes are kept from before, hence two
    // entries below.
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
    // Just over two seconds after opening, the same call closes the overlay.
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
    // The search for a match at position 0 tests for a prefix, so the rest of the line is free to
    // vary.
    EXPECT_EQ(log.back().rfind("ShowNativeReview", 0), 0u);
}

TEST_F(DesktopPlugin, RemoteConfigurationFromTheDataFolderThenTheBundledDefault) {
    // The two files hold different values for one key, so the value read tells which file was
    // used.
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
    // The answer comes over a real connection, so frames run until it is there and not for a fixed
    // time.
    ASSERT_TRUE(
        PumpUntil(NimbrelManager::IsRemoteConfigReady, [] { NimbrelManager::Update(0.016f); }));
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("speed_slow"), "0.7");

    NimbrelManager::Shutdown();
    server.configStatus = 500;  // a failed fetch falls back to the files
    Launch(server.Url() + "/config");
    ASSERT_TRUE(
        PumpUntil(NimbrelManager::IsRemoteConfigReady, [] { NimbrelManager::Update(0.016f); }));
    // The data folder has no file of its own here, so the fallback goes on to the shipped one.
    // Ready means settled, even when the fetch has failed.
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("speed_slow"), "bundled");
}

// Remote configuration files that cannot be used are named on the console with the reason, and
// the shipped file is used in their place.
TEST_F(DesktopPlugin, UnusableRemoteConfigurationFilesAreReported) {
    struct Case {
        std::string text;
        std::string reason;
    };
    // Offsets count from 0: in the PNG header 0x1A is the seventh byte, offset 6. It is named
    // although 0x89 at offset 0 is not valid UTF-8 either, so the binary check comes first. The
    // syntax error counts from 1: the b in "{broken" is byte 2. The large text has 1,048,577
    // letters plus 8 bytes around them, just over the limit.
    const std::vector<Case> cases = {
        {"", "empty"},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "binary data (byte 0x1A at offset 6)"},
        {"{\"meta\":\"caf\xE9\"}", "not UTF-8 text (byte 0xE9 at offset 12)"},
        {"{\"k\":\"" + std::string((1 << 20) + 1, 'x') + "\"}", "larger than 1048576 bytes"},
        {"{broken", "not JSON (syntax error at byte 2)"},
        {"[1,2]", "not a JSON object"},
        {"{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "nested deeper than 64 levels"},
    };
    Write(resources.path + "/data/services/remote_config.json", R"({"first_level_to_menu":"3"})");
    const std::string own = dir.path + "/remote_config.json";
    for (const auto& c : cases) {
        Write(own, c.text);
        Launch();
        Frames(0.1f);
        EXPECT_EQ(NimbrelManager::GetRemoteConfig("first_level_to_menu"), "3") << c.reason;
        const auto& log = Plugin().ConsoleLog();
        // The whole line has to match, including the path, so a change of wording in the plugin
        // breaks this test.
        const std::string line = own + " is unusable (" + c.reason + "); using the shipped file";
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
        NimbrelManager::Shutdown();
    }

    // A good file says nothing; a missing shipped file is named too.
    Write(own, R"({"first_level_to_menu":"5"})");
    Launch();
    Frames(0.1f);
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("first_level_to_menu"), "5");
    for (const auto& line : Plugin().ConsoleLog())
        EXPECT_EQ(line.find("remote_config.json"), std::string::npos) << line;
    NimbrelManager::Shutdown();
    std::filesystem::remove(own);
    std::filesystem::remove(resources.path + "/data/services/remote_config.json");
    Launch();
    Frames(0.1f);
    // With both files gone the configuration still becomes ready, just without values, so a game
    // waiting for it is not stuck.
    EXPECT_TRUE(NimbrelManager::IsRemoteConfigReady());
    EXPECT_EQ(Plugin().ConsoleLog().back(),
              resources.path +
                  "/data/services/remote_config.json is missing; no remote configuration values");
}

// A configuration nested 100,000 deep once took the process down on every launch; from the
// address or from the file it is refused, reported, and the shipped values are used.
TEST_F(DesktopPlugin, DeeplyNestedRemoteConfigurationIsRefused) {
    // 100,000 levels against a limit of 64. The brackets are balanced, so only the depth can be
    // the reason for refusing it.
    const std::string deep =
        "{\"speed_slow\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    Write(resources.path + "/data/services/remote_config.json", R"({"speed_slow":"bundled"})");
    Write(dir.path + "/remote_config.json", deep);
    Launch();
    Frames(0.1f);
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("speed_slow"), "bundled");
    NimbrelManager::Shutdown();

    // Takes the broken local file away, so that the second half tests the fetched text alone and
    // falls back to the shipped value.
    std::filesystem::remove(dir.path + "/remote_config.json");
    services_test::TestCollector server;
    server.configBody = deep;
    Launch(server.Url() + "/config");
    ASSERT_TRUE(
        PumpUntil(NimbrelManager::IsRemoteConfigReady, [] { NimbrelManager::Update(0.016f); }));
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("speed_slow"), "bundled");
    const auto& log = Plugin().ConsoleLog();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "remote configuration fetch failed (nested deeper than 64 levels); using "
                        "the local file"),
              log.end());
}
