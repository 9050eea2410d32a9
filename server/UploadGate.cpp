/*
 * Decides whether an upload may go ahead, by testing its password against one stored hash and
 * counting wrong passwords per client. Check answers the cheap cases first (no hash set, or a
 * client over its limit) and only then calls Verify, which tries a fast keyed digest before the
 * slow hash. The mutex guards the failure table and the remembered digest, and is not held during
 * the slow hash, so other requests can still be answered meanwhile.
 */
#include "server/UploadGate.h"

#include <sodium.h>

#include <semaphore>

namespace pellix::server {

namespace {

// A password check costs 64 MiB of memory for a moment: a burst of wrong passwords runs a few at
// a time instead of all at once.
std::counting_semaphore<4> verifySlots(4);

bool SodiumReady() {
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

UploadGate::UploadGate(std::string passwordHash, FailureLimit limit)
    : hash_(std::move(passwordHash)), limit_(limit) {
    if (SodiumReady()) randombytes_buf(digestKey_, sizeof digestKey_);
    // A hash read from a file usually ends in a newline, which would make the stored string
    // invalid.
    while (!hash_.empty() && (hash_.back() == '\n' || hash_.back() == '\r' || hash_.back() == ' '))
        hash_.pop_back();
}

std::optional<std::string> UploadGate::HashPassword(std::string_view password) {
    if (!SodiumReady()) return std::nullopt;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return std::string(out);
}

bool UploadGate::Verify(std::string_view password) {
    uint8_t digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const uint8_t*>(password.data()),
                       password.size(), digestKey_, sizeof digestKey_);
    {
        std::lock_guard lock(mutex_);
        if (haveGood_ && sodium_memcmp(digest, goodDigest_, sizeof digest) == 0) return true;
    }
    // Blocks until one of the four slots is free.
    verifySlots.acquire();
    const bool ok = crypto_pwhash_str_verify(hash_.c_str(), password.data(), password.size()) == 0;
    verifySlots.release();
    if (ok) {
        std::lock_guard lock(mutex_);
        std::copy(digest, digest + sizeof digest, goodDigest_);
        haveGood_ = true;
    }
    sodium_memzero(digest, sizeof digest);
    return ok;
}

UploadGate::Verdict UploadGate::Check(const std::string& client, std::string_view password,
                                      Clock::time_point now) {
    if (hash_.empty() || !SodiumReady()) return Verdict::Disabled;
    {
        std::lock_guard lock(mutex_);
        auto it = failures_.find(client);
        if (it != failures_.end()) {
            // With the defaults, wrong tries at 0, 10, 20, 30 and 40 s make a try at 50 s Limited;
            // at 60 s the entry is dropped and the password is checked again.
            if (now - it->second.since >= limit_.window)
                failures_.erase(it);
            else if (it->second.count >= limit_.maxFailures)
                return Verdict::Limited;
        }
    }
    if (Verify(password)) return Verdict::Allowed;
    std::lock_guard lock(mutex_);
    // Forget stale entries before the table grows without end under many addresses.
    if (failures_.size() > 10000) {
        for (auto it = failures_.begin(); it != failures_.end();)
            it = now - it->second.since >= limit_.window ? failures_.erase(it) : std::next(it);
    }
    Failures& f = failures_[client];
    // The window runs from the first failure; later ones do not extend it.
    if (f.count == 0) f.since = now;
    f.count += 1;
    return Verdict::Denied;
}

}  // namespace pellix::server
