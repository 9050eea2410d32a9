// The remote configuration arrives as a file (data folder), an answer from its address, or text
// from the native plugin. Any of them leaves every value readable as text, and what the file
// reader accepts is a JSON object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzFile.h"
#include "engine/io/JsonText.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "services/Analytics.h"
#include "services/DesktopNativePlugin.h"
#include "services/NimbrelManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pellix_fuzz::MemoryFile file;
    static Nimbrel::Analytics* analytics = [] {
        pellix::engine::Preferences::Install(
            std::make_unique<pellix::engine::MemoryPreferenceStore>());
        return new Nimbrel::Analytics(Nimbrel::ServicesEnvironment{});
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string why;
    const std::string read = Nimbrel::ReadJsonObjectFile(file.Hold(data, size), &why);
    if (!read.empty() && (read != text || !why.empty())) std::abort();
    if (read.empty() && why.empty()) std::abort();  // the file is there: a refusal says why
    if (!read.empty() && !pellix::engine::ParseJson(read).is_object()) std::abort();

    analytics->remoteConfigFetched = false;
    analytics->remoteConfigDictionnary.clear();
    analytics->RemoteConfigCallback(text);
    if (!analytics->remoteConfigFetched) std::abort();
    for (const auto& [key, value] : analytics->remoteConfigDictionnary)
        if (analytics->GetRemoteConfig(key) != value) std::abort();
    return 0;
}
