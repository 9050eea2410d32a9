#pragma once
// Deployment settings of the services layer. Keys, secrets, property identifiers and addresses
// are never built in: they come from "services.json" in the data folder and/or from environment
// variables (which win). A build without them sends nothing. The package may carry the site's
// public addresses in "data/site.json" (remoteConfigUrl, termsUrl, privacyUrl only; the data
// folder's file and the environment win over it): `make web WEB_SITE_SETTINGS=FILE` packs one.
//
// services.json:
//   { "gameAnalytics":   { "gameKey": "…", "secretKey": "…", "endpoint": "https://…" },
//     "googleAnalytics": { "androidTrackingCode": "UA-1-2", "iOSTrackingCode": "", "endpoint": "…"
//     }, "remoteConfigUrl": "https://…", "termsUrl": "https://…", "privacyUrl": "https://…",
//     "store": { "verifyingKeyFile": "/path/to/store_key.pub" } }
// Environment: PELLIX_GAMEANALYTICS_GAME_KEY, PELLIX_GAMEANALYTICS_SECRET_KEY,
//   PELLIX_GAMEANALYTICS_ENDPOINT, PELLIX_GOOGLE_ANALYTICS_ID, PELLIX_GOOGLE_ANALYTICS_ENDPOINT,
//   PELLIX_REMOTE_CONFIG_URL, PELLIX_TERMS_URL, PELLIX_PRIVACY_URL,
//   PELLIX_STORE_VERIFYING_KEY_FILE.
#include <string>
#include <string_view>

namespace Nimbrel {

struct ServiceSettings {
    std::string gameAnalyticsGameKey;
    std::string gameAnalyticsSecretKey;  // never logged, never written back
    std::string gameAnalyticsEndpoint = "https://api.gameanalytics.com";
    std::string androidTrackingCode;  // Google Analytics property "UA-<account>-<property>"
    std::string iOSTrackingCode;      // not read by this build
    std::string googleAnalyticsEndpoint = "https://www.google-analytics.com";
    std::string remoteConfigUrl;  // empty: the desktop plugin reads the configuration from files
    std::string termsUrl;
    std::string privacyUrl;
    // PEM file of the public key store receipts must be signed with. Empty: the desktop store
    // simulator's own public key in the data folder (a public key, not a secret).
    std::string storeVerifyingKeyFile;

    // The application's identity as the analytics services see it.
    std::string appVersion = "0.1.0";
    std::string appIdentifier = "orvelan.pellix";
    std::string productName = "Pellix";

    // Reads the package's data/site.json, then `<dataFolder>/services.json` (missing or
    // unreadable: defaults), then the environment. Unusable values (an endpoint that is not https,
    // a malformed property id) are dropped with a console note, so the service they belong to stays
    // off.
    static ServiceSettings Load(const std::string& dataFolder);

    bool GameAnalyticsEnabled() const;
    bool GoogleAnalyticsEnabled() const;
};

// An address the services may talk to: the HTTP layer's rule (engine::IsAllowedUrl): https, or
// plain http to this machine only (a developer's or a test's local collector), no user info.
bool IsAllowedServiceUrl(std::string_view url);
// "UA-<digits>-<digits>".
bool IsTrackingCode(std::string_view code);

// The static record the game's code reads.
struct Settings {
    static constexpr std::string_view gameCode = "pellix";
    // The settings in force: set by NimbrelManager::Configure (Load() of the data folder).
    static ServiceSettings& Current();
};

}  // namespace Nimbrel
