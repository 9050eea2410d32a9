#include "services/Settings.h"

#include "engine/io/Files.h"
#include "engine/io/Http.h"

#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>

#include "engine/io/JsonText.h"
#include "engine/resources/Assets.h"

namespace Nimbrel {

namespace {
void ReadText(const nlohmann::json& obj, const char* name, std::string& out) {
    if (!obj.is_object()) return;
    auto it = obj.find(name);
    if (it != obj.end() && it->is_string()) out = it->get<std::string>();
}

void ReadEnv(const char* name, std::string& out) {
    if (const char* v = std::getenv(name); v && *v) out = v;
}

// The address itself is not echoed: it may carry a password.
void DropUnusableUrl(std::string& url, const std::string& builtIn, const char* what) {
    // A built-in address is known to be good; checking it would open libcurl at start-up.
    if (url.empty() || url == builtIn) return;
    std::string why;
    if (!pellix::engine::IsAllowedUrl(url, &why)) {
        std::cerr << "Nimbrel: " << what << " is refused (" << why << "); ignored\n";
        url.clear();
    }
}
}  // namespace

bool IsAllowedServiceUrl(std::string_view url) {
    return pellix::engine::IsAllowedUrl(url);
}

bool IsTrackingCode(std::string_view code) {
    if (code.rfind("UA-", 0) != 0) return false;
    code.remove_prefix(3);
    const size_t dash = code.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 >= code.size()) return false;
    for (size_t i = 0; i < code.size(); ++i)
        if (i != dash && (code[i] < '0' || code[i] > '9')) return false;
    return true;
}

namespace {

// The public addresses: the same in a settings file of either kind.
void ReadAddresses(const nlohmann::json& doc, ServiceSettings& s) {
    ReadText(doc, "remoteConfigUrl", s.remoteConfigUrl);
    ReadText(doc, "termsUrl", s.termsUrl);
    ReadText(doc, "privacyUrl", s.privacyUrl);
}

}  // namespace

ServiceSettings ServiceSettings::Load(const std::string& dataFolder) {
    ServiceSettings s;
    // The package may carry the site's public addresses (a browser build has no other place an
    // operator can put them). Keys are never taken from it: whatever is shipped is public.
    if (auto site = pellix::engine::Assets::Read("data/site.json")) {
        auto doc = pellix::engine::ParseJson(*site);
        if (doc.is_object()) {
            ReadAddresses(doc, s);
            for (const char* secret : {"gameAnalytics", "googleAnalytics", "store"}) {
                if (doc.contains(secret))
                    std::cerr << "Nimbrel: data/site.json holds \"" << secret
                              << "\"; keys are read from the data folder only, ignored\n";
            }
        } else {
            std::cerr << "Nimbrel: data/site.json is not a JSON object; ignored\n";
        }
    }
    if (!dataFolder.empty()) {
        // The player's data folder, not the package: the keys are the operator's, never shipped.
        auto file = pellix::engine::Files::ReadText(dataFolder + "/services.json");
        if (file) {
            auto doc = pellix::engine::ParseJson(*file);
            if (doc.is_object()) {
                if (auto ga = doc.find("gameAnalytics"); ga != doc.end()) {
                    ReadText(*ga, "gameKey", s.gameAnalyticsGameKey);
                    ReadText(*ga, "secretKey", s.gameAnalyticsSecretKey);
                    ReadText(*ga, "endpoint", s.gameAnalyticsEndpoint);
                }
                if (auto g = doc.find("googleAnalytics"); g != doc.end()) {
                    ReadText(*g, "androidTrackingCode", s.androidTrackingCode);
                    ReadText(*g, "iOSTrackingCode", s.iOSTrackingCode);
                    ReadText(*g, "endpoint", s.googleAnalyticsEndpoint);
                }
                ReadAddresses(doc, s);
                if (auto store = doc.find("store"); store != doc.end())
                    ReadText(*store, "verifyingKeyFile", s.storeVerifyingKeyFile);
            } else {
                std::cerr << "Nimbrel: services.json is not a JSON object; using defaults\n";
            }
        }
    }
    ReadEnv("PELLIX_GAMEANALYTICS_GAME_KEY", s.gameAnalyticsGameKey);
    ReadEnv("PELLIX_GAMEANALYTICS_SECRET_KEY", s.gameAnalyticsSecretKey);
    ReadEnv("PELLIX_GAMEANALYTICS_ENDPOINT", s.gameAnalyticsEndpoint);
    ReadEnv("PELLIX_GOOGLE_ANALYTICS_ID", s.androidTrackingCode);
    ReadEnv("PELLIX_GOOGLE_ANALYTICS_ENDPOINT", s.googleAnalyticsEndpoint);
    ReadEnv("PELLIX_REMOTE_CONFIG_URL", s.remoteConfigUrl);
    ReadEnv("PELLIX_TERMS_URL", s.termsUrl);
    ReadEnv("PELLIX_PRIVACY_URL", s.privacyUrl);
    ReadEnv("PELLIX_STORE_VERIFYING_KEY_FILE", s.storeVerifyingKeyFile);

    // Paths are appended to the endpoints, so their trailing slashes go first: the rule below
    // must see the address that is used ("https:///" would otherwise pass and become "https:").
    while (!s.gameAnalyticsEndpoint.empty() && s.gameAnalyticsEndpoint.back() == '/')
        s.gameAnalyticsEndpoint.pop_back();
    while (!s.googleAnalyticsEndpoint.empty() && s.googleAnalyticsEndpoint.back() == '/')
        s.googleAnalyticsEndpoint.pop_back();
    const ServiceSettings builtIn;
    DropUnusableUrl(s.gameAnalyticsEndpoint, builtIn.gameAnalyticsEndpoint,
                    "the GameAnalytics endpoint");
    DropUnusableUrl(s.googleAnalyticsEndpoint, builtIn.googleAnalyticsEndpoint,
                    "the Google Analytics endpoint");
    DropUnusableUrl(s.remoteConfigUrl, builtIn.remoteConfigUrl, "the remote configuration address");
    DropUnusableUrl(s.termsUrl, builtIn.termsUrl, "the terms page address");
    DropUnusableUrl(s.privacyUrl, builtIn.privacyUrl, "the privacy page address");
    if (!s.androidTrackingCode.empty() && !IsTrackingCode(s.androidTrackingCode)) {
        std::cerr << "Nimbrel: the Google Analytics property id is malformed; ignored\n";
        s.androidTrackingCode.clear();
    }
    return s;
}

bool ServiceSettings::GameAnalyticsEnabled() const {
    // Keys become part of the address, so only plain key characters are accepted.
    auto plain = [](const std::string& k) {
        if (k.empty()) return false;
        for (char c : k)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
        return true;
    };
    return plain(gameAnalyticsGameKey) && !gameAnalyticsSecretKey.empty() &&
           !gameAnalyticsEndpoint.empty();
}

bool ServiceSettings::GoogleAnalyticsEnabled() const {
    return IsTrackingCode(androidTrackingCode) && !googleAnalyticsEndpoint.empty();
}

ServiceSettings& Settings::Current() {
    static ServiceSettings current;
    return current;
}

}  // namespace Nimbrel
