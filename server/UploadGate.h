#pragma once
// Who may upload. The server keeps only an Argon2id hash of the upload password (libsodium's
// crypto_pwhash_str, from a file or the environment); without one, uploads stay switched off.
// A client whose wrong passwords pile up is turned away for a while without a check, so the
// 4-character password cannot be guessed by brute force over the network.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace pellix::server {

struct FailureLimit {
    int maxFailures = 5;  // wrong passwords per client within `window`
    std::chrono::seconds window{60};
};

class UploadGate {
public:
    enum class Verdict { Allowed, Disabled, Denied, Limited };
    using Clock = std::chrono::steady_clock;

    // `passwordHash`: a crypto_pwhash_str string; empty switches uploads off.
    explicit UploadGate(std::string passwordHash, FailureLimit limit = {});

    bool enabled() const { return !hash_.empty(); }
    // Checks `password` for `client` (its address) at time `now`.
    Verdict Check(const std::string& client, std::string_view password,
                  Clock::time_point now = Clock::now());

    // A crypto_pwhash_str hash of `password` (moderate cost); nullopt when libsodium fails.
    static std::optional<std::string> HashPassword(std::string_view password);

private:
    bool Verify(std::string_view password);

    std::string hash_;
    FailureLimit limit_;
    std::mutex mutex_;
    struct Failures {
        int count = 0;
        Clock::time_point since;
    };
    std::map<std::string, Failures> failures_;
    // Keyed digest of the last password that verified: later uploads compare digests (in
    // constant time) instead of paying for a full hash each.
    bool haveGood_ = false;
    uint8_t goodDigest_[32] = {};
    uint8_t digestKey_[32] = {};
};

}  // namespace pellix::server
