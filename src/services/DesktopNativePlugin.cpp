/*
 * Simulates adverts with timers, supplies the remote configuration and writes the other service
 * calls to the console. Call opens an overlay or switches the banner, Update runs down the pending
 * loads and the open overlay's countdown, and CloseOverlay ends the overlay and schedules the next
 * load. Results do not go back to the caller: they are posted on MessageQueue to "AdManager" or
 * "NimbrelManager". The constructor starts both flows, queuing the first advert load and either
 * fetching the configuration or reading it from files.
 */
#include "services/DesktopNativePlugin.h"

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/io/Files.h"
#include "engine/io/Http.h"
#include "engine/io/JsonText.h"
#include "engine/resources/Assets.h"
#include "services/MessageQueue.h"

namespace Nimbrel {

namespace {
constexpr int kMaxLoaded = 2;
// 1 << 20 is 1,048,576 bytes. The limit holds for local files, package files and fetched text
// alike, since all of them pass through JsonObjectProblem.
constexpr size_t kMaxConfigBytes = 1 << 20;

std::string ArgText(const PluginArg& a) {
    if (const auto* s = std::get_if<std::string>(&a)) return *s;
    return std::to_string(std::get<int32_t>(a));
}

// Empty when `text` is one JSON object, else why it is not.
std::string JsonObjectProblem(const std::string& text) {
    std::string why;
    auto doc = pellix::engine::ParseJson(text, &why, {.maxBytes = kMaxConfigBytes});
    if (doc.is_discarded()) return why;
    if (!doc.is_object()) return "not a JSON object";
    return {};
}
}  // namespace

std::string ReadJsonObjectFile(const std::string& path, std::string* problem) {
    if (problem) problem->clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    // One byte past the cap is enough to know a file is too large.
    std::string text;
    char chunk[16384];
    // A short last chunk sets the stream's fail state but still has a gcount above zero, so it is
    // appended; the next read then yields 0 and ends the loop. A file of exactly 1,048,576 bytes
    // fills 64 chunks and gets one more read, which shows whether anything follows.
    while (text.size() <= kMaxConfigBytes && in.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, size_t(in.gcount()));
    // Reaching the end of the file sets eofbit and failbit too, so only badbit tells a real read
    // error apart.
    if (in.bad()) {
        if (problem) *problem = "unreadable";
        return {};
    }
    if (std::string why = JsonObjectProblem(text); !why.empty()) {
        if (problem) *problem = std::move(why);
        return {};
    }
    return text;
}

std::string CheckedJsonObject(std::optional<std::string> file, std::string* problem) {
    if (problem) problem->clear();
    // An absent file leaves `problem` empty, which lets the caller report "missing" rather than
    // "unusable".
    if (!file) return {};
    std::string text = std::move(*file);
    if (std::string why = JsonObjectProblem(text); !why.empty()) {
        if (problem) *problem = std::move(why);
        return {};
    }
    return text;
}

DesktopNativePlugin::~DesktopNativePlugin() {
    *self_ = nullptr;
}

DesktopNativePlugin::DesktopNativePlugin(DesktopPluginConfig config)
    : config_(std::move(config)), self_(std::make_shared<DesktopNativePlugin*>(this)) {
    loadsPending_.push_back(config_.loadDelaySeconds);

    if (!config_.remoteConfigUrl.empty() && config_.http) {
        // The request may be answered after the plugin is destroyed, so the callback holds a weak
        // reference to self_ and gives up when it has expired or been nulled.
        std::weak_ptr<DesktopNativePlugin*> weak = self_;
        config_.http->Get(config_.remoteConfigUrl, [weak](const pellix::engine::HttpOperation& op) {
            auto alive = weak.lock();
            if (!alive || !*alive) return;
            DesktopNativePlugin* self = *alive;
            std::string text = op.Text();
            std::string why;
            if (!op.Succeeded())
                why = op.isNetworkError ? op.error : std::to_string(op.responseCode);
            else
                why = JsonObjectProblem(text);
            if (why.empty()) {
                MessageQueue::Post("NimbrelManager", "RemoteConfigCallback", std::move(text));
            } else {
                self->Log("remote configuration fetch failed (" + why + "); using the local file");
                self->DeliverConfigFromFiles();
            }
        });
    } else {
        DeliverConfigFromFiles();
    }
}

void DesktopNativePlugin::DeliverConfigFromFiles() {
    std::string text, why;
    if (!config_.dataFolder.empty()) {
        const std::string own = config_.dataFolder + "/remote_config.json";
        // Each read clears `why` first, so a complaint about this file cannot show up in the
        // message about the shipped one. With "[1]" in the file, `why` becomes "not a JSON
        // object", the text stays empty and the shipped file is tried next.
        text = ReadJsonObjectFile(own, &why);
        // A missing file is the usual case and says nothing; a file that is there and cannot
        // be used is a mistake someone wants to hear about.
        if (!why.empty()) Log(own + " is unusable (" + why + "); using the shipped file");
    }
    if (text.empty()) {
        // The shipped defaults are a package file; a test or tool may name a folder instead.
        std::string shipped = "data/services/remote_config.json";
        if (config_.resourceFolder.empty()) {
            text = CheckedJsonObject(pellix::engine::Assets::Read(shipped), &why);
        } else {
            shipped = config_.resourceFolder + "/" + shipped;
            text = ReadJsonObjectFile(shipped, &why);
        }
        if (text.empty())
            Log(shipped + " is " + (why.empty() ? "missing" : "unusable (" + why + ")") +
                "; no remote configuration values");
    }
    // The receiver gets its callback even when no source was usable, with an object that has no
    // keys.
    if (text.empty()) text = "{}";
    MessageQueue::Post("NimbrelManager", "RemoteConfigCallback", std::move(text));
}

void DesktopNativePlugin::Log(std::string line) {
    // Printing has to come first, because the next step moves the text out of `line`.
    std::cout << "Nimbrel (desktop): " << line << std::endl;
    log_.push_back(std::move(line));
}

void DesktopNativePlugin::Call(std::string_view method, std::initializer_list<PluginArg> args) {
    std::string argText;
    for (const auto& a : args)
        argText += (argText.empty() ? "" : ", ") + ArgText(a);

    if (method == "ShowRewarded") {
        if (overlay_.kind != OverlayKind::None || loaded_ == 0) {
            // Nothing to show: the advert goes away at once, unwatched.
            Log("ShowRewarded: no advert ready");
            MessageQueue::Post("AdManager", "OnRewardedClosed", "");
            return;
        }
        // The advert is used up when it is shown, not when it is closed, so closing early does not
        // give it back.
        --loaded_;
        overlay_ = {OverlayKind::Rewarded, config_.rewardedSeconds, false};
        Log("ShowRewarded");
    } else if (method == "ShowInterstitial") {
        if (overlay_.kind != OverlayKind::None) return;
        overlay_ = {OverlayKind::Interstitial, config_.interstitialSeconds, false};
        Log("ShowInterstitial");
    } else if (method == "ShowBanner") {
        bannerVisible_ = true;
        Log("ShowBanner");
    } else if (method == "HideBanner") {
        bannerVisible_ = false;
        Log("HideBanner");
    } else if (method == "ShowNativeReview") {
        Log("ShowNativeReview: the store's review prompt would open here");
    } else if (method == "Vibrate") {
        Log("Vibrate " + argText + " ms");
    } else {
        // LogFirebaseEvent, SetFirebaseUserProperty, IAP, FBDeferredAppLink,
        // AskForNotificationPermission: the desktop has no such service.
        Log(std::string(method) + (argText.empty() ? "" : " (" + argText + ")"));
    }
}

void DesktopNativePlugin::Update(float deltaSeconds) {
    for (size_t i = 0; i < loadsPending_.size();) {
        loadsPending_[i] -= deltaSeconds;
        if (loadsPending_[i] <= 0) {
            // Erasing moves the next entry into slot i, so i advances only when nothing was
            // erased. Several loads may finish in one call.
            loadsPending_.erase(loadsPending_.begin() + long(i));
            if (loaded_ < kMaxLoaded) {
                ++loaded_;
                MessageQueue::Post("AdManager", "OnRewardedLoaded", "");
            }
        } else {
            ++i;
        }
    }
    // A finished countdown stays at zero while the overlay remains open, and this return keeps
    // later frames from running it again.
    if (overlay_.kind == OverlayKind::None || overlay_.remainingSeconds <= 0) return;
    overlay_.remainingSeconds -= deltaSeconds;
    if (overlay_.remainingSeconds <= 0) {
        overlay_.remainingSeconds = 0;
        if (overlay_.kind == OverlayKind::Rewarded && !overlay_.rewardEarned) {
            overlay_.rewardEarned = true;
            MessageQueue::Post("AdManager", "OnRewardedCompleted", "");
        }
    }
}

// A rewarded overlay can be closed at any moment, an interstitial only once its countdown is over.
// "OnRewardedCompleted" comes from Update while the overlay is still open, so it is queued before
// the "OnRewardedClosed" posted here. The next load begins only now, so its delay does not run
// during the show.
void DesktopNativePlugin::CloseOverlay() {
    if (overlay_.kind == OverlayKind::None || !overlay_.CanClose()) return;
    if (overlay_.kind == OverlayKind::Rewarded) {
        MessageQueue::Post("AdManager", "OnRewardedClosed", "");
        loadsPending_.push_back(config_.loadDelaySeconds);
    }
    overlay_ = {};
}

}  // namespace Nimbrel
