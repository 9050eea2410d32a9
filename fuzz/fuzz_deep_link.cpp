// A deferred deep link is a URL from outside: any text gives a campaign that is a piece of it,
// and the callback stores exactly that campaign or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "services/Analytics.h"
#include "services/NimbrelManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Nimbrel::Analytics* analytics = [] {
        pellix::engine::Preferences::Install(
            std::make_unique<pellix::engine::MemoryPreferenceStore>());
        return new Nimbrel::Analytics(Nimbrel::ServicesEnvironment{});
    }();
    const std::string link(reinterpret_cast<const char*>(data), size);
    const std::string campaign = Nimbrel::Analytics::CampaignOfDeepLink(link);
    if (!campaign.empty() && link.find(campaign) == std::string::npos) std::abort();

    auto& prefs = pellix::engine::Preferences::Get();
    prefs.DeleteKey("fb_install");
    analytics->FBDeepLinkCallback(link);
    if (prefs.HasKey("fb_install") && prefs.GetString("fb_install") != campaign) std::abort();
    return 0;
}
