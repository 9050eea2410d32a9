#pragma once
// The native plugin on the desktop: it does here what the phone's plugin does there, as far as
// this platform allows. Rewarded adverts are a full-screen overlay with a countdown and a close
// button (watched to the end: "OnRewardedCompleted" and then, on closing, "OnRewardedClosed";
// closed early: "OnRewardedClosed" only); an advert becomes "loaded" a few seconds after start and
// after each show; interstitials are an overlay, the banner a strip; review, vibration, Firebase
// and revenue calls are written to the console. The remote configuration is fetched from the
// configured https address, or read from remote_config.json in the data folder, or from the
// bundled data/services/remote_config.json, and delivered as "RemoteConfigCallback" through the
// same message queue the Android plugin uses.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/NativePlugin.h"

namespace pellix::engine {
class Http;
}

namespace Nimbrel {

struct DesktopPluginConfig {
    std::string dataFolder;
    std::string resourceFolder;  // empty: the game's package (engine::Assets)
    std::string remoteConfigUrl;
    pellix::engine::Http* http = nullptr;  // needed only with remoteConfigUrl
    float loadDelaySeconds = 3.0f;         // an advert is ready this long after start / a show
    float rewardedSeconds = 5.0f;          // countdown of a rewarded advert
    float interstitialSeconds = 2.0f;      // an interstitial can be closed after this
};

class DesktopNativePlugin : public NativePlugin {
public:
    enum class OverlayKind { None, Rewarded, Interstitial };
    struct Overlay {
        OverlayKind kind = OverlayKind::None;
        float remainingSeconds = 0;  // countdown shown on the overlay
        bool rewardEarned = false;   // rewarded: the countdown ran out
        bool CanClose() const { return kind == OverlayKind::Rewarded || remainingSeconds <= 0; }
    };

    explicit DesktopNativePlugin(DesktopPluginConfig config);
    ~DesktopNativePlugin() override;

    void Call(std::string_view method, std::initializer_list<PluginArg> args = {}) override;
    void Update(float deltaSeconds) override;

    // The player pressed the overlay's close button (ignored while it cannot close yet).
    void CloseOverlay();

    const Overlay& CurrentOverlay() const { return overlay_; }
    bool BannerVisible() const { return bannerVisible_; }
    int LoadedRewarded() const { return loaded_; }
    // The console lines written so far (tests read them; also printed to stdout).
    const std::vector<std::string>& ConsoleLog() const { return log_; }

private:
    void Log(std::string line);
    void DeliverConfigFromFiles();

    DesktopPluginConfig config_;
    Overlay overlay_;
    bool bannerVisible_ = false;
    int loaded_ = 0;                   // ready adverts the plugin knows of (at most 2)
    std::vector<float> loadsPending_;  // seconds until each coming "OnRewardedLoaded"
    std::vector<std::string> log_;
    // A fetch answered after the plugin is gone must not reach it.
    std::shared_ptr<DesktopNativePlugin*> self_;
};

// Reads a JSON object file; empty when missing, unreadable or not an object, with the reason in
// `problem` unless the file is simply missing.
std::string ReadJsonObjectFile(const std::string& path, std::string* problem = nullptr);
// The same check on text already read (a package file): empty when absent or not an object.
std::string CheckedJsonObject(std::optional<std::string> file, std::string* problem = nullptr);

}  // namespace Nimbrel
