// Animal bundles are downloaded: any bytes are read or refused with a reason, the verify-only
// pass agrees with the read, and a bundle read holds its rig and only safe names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "animal/Bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view zip(reinterpret_cast<const char*>(data), size);
    // Small caps so a compressed run of zeros reaches them quickly.
    pellix::animal::BundleLimits limits;
    limits.maxUncompressed = uint64_t{4} << 20;
    limits.maxEntryBytes = uint64_t{1} << 20;
    std::string why, verifyWhy;
    const auto bundle = pellix::animal::ReadBundle(zip, "Tiger", &why, limits);
    const bool verified = pellix::animal::VerifyBundle(zip, "Tiger", &verifyWhy, limits);
    if (verified != bundle.has_value() || why != verifyWhy) std::abort();
    if (!bundle) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (bundle->animal != "Tiger" || !bundle->entries.contains("rig.json")) std::abort();
    for (const auto& [name, bytes] : bundle->entries) {
        if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos ||
            name.find('\\') != std::string::npos || bytes.size() > limits.maxEntryBytes)
            std::abort();
    }
    return 0;
}
