// services.json is written by whoever runs the game: any text gives settings whose addresses
// all pass the address rule and whose keys are plain.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "services/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once, on the first input: later inputs reuse the folder, and variables inherited from
    // the shell are gone before the first Load.
    static const std::string folder = [] {
        for (const char* name : {"PELLIX_GAMEANALYTICS_GAME_KEY", "PELLIX_GAMEANALYTICS_SECRET_KEY",
                                 "PELLIX_GAMEANALYTICS_ENDPOINT", "PELLIX_GOOGLE_ANALYTICS_ID",
                                 "PELLIX_GOOGLE_ANALYTICS_ENDPOINT", "PELLIX_REMOTE_CONFIG_URL",
                                 "PELLIX_TERMS_URL", "PELLIX_PRIVACY_URL"})
            unsetenv(name);
        std::string templ =
            (std::filesystem::temp_directory_path() / "pellix-fuzz-XXXXXX").string();
        // mkdtemp replaces the six X characters inside the string itself, so templ holds the real
        // folder name afterwards.
        if (!mkdtemp(templ.data())) std::abort();
        return templ;
    }();
    // Mode "wb" empties the file, so a short input is not followed by the tail of a longer one
    // before it.
    FILE* f = std::fopen((folder + "/services.json").c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    // Closing flushes the buffered bytes; Load would otherwise find a file still partly or wholly
    // unwritten.
    std::fclose(f);

    const Nimbrel::ServiceSettings s = Nimbrel::ServiceSettings::Load(folder);
    // An empty address counts as not set, so the rule is asked only of the others.
    for (const std::string* url : {&s.gameAnalyticsEndpoint, &s.googleAnalyticsEndpoint,
                                   &s.remoteConfigUrl, &s.termsUrl, &s.privacyUrl})
        if (!url->empty() && !Nimbrel::IsAllowedServiceUrl(*url)) std::abort();
    if (!s.androidTrackingCode.empty() && !Nimbrel::IsTrackingCode(s.androidTrackingCode))
        std::abort();
    (void)s.GameAnalyticsEnabled();
    (void)s.GoogleAnalyticsEnabled();
    return 0;
}
