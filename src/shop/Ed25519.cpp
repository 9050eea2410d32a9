/*
 * Wraps an OpenSSL Ed25519 key that signs and verifies text, with signatures carried as base64,
 * and converts keys to and from PEM and raw bytes. The three factories return null on failure, so
 * an existing object holds a usable key that it owns and frees in its destructor. Signing and raw
 * export also need the private half, which a key read from PEM lacks. The two base64 functions at
 * the end serve both the signatures and the PEM body, and the decoder is strict: whitespace must
 * be removed before it is called.
 */
#include "shop/Ed25519.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <vector>

namespace pellix {
namespace {

// DER of an Ed25519 SubjectPublicKeyInfo up to the 32 key bytes (RFC 8410).
constexpr std::string_view kSpkiPrefix("\x30\x2a\x30\x05\x06\x03\x2b\x65\x70\x03\x21\x00", 12);

// The header stores the key as a void*, so this is the one place that restores its type.
EVP_PKEY* Key(void* p) {
    return static_cast<EVP_PKEY*>(p);
}

}  // namespace

// The new object takes ownership of the OpenSSL key. The constructor is private, which rules out
// make_unique here and in the other factories.
std::unique_ptr<Ed25519Key> Ed25519Key::Generate() {
    EVP_PKEY* pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!pkey) return nullptr;
    return std::unique_ptr<Ed25519Key>(new Ed25519Key(pkey, true));
}

// An Ed25519 public key follows from its private key, so the result can verify and give
// PublicPem() as well as sign.
std::unique_ptr<Ed25519Key> Ed25519Key::FromRawPrivate(std::string_view bytes) {
    if (bytes.size() != 32) return nullptr;
    EVP_PKEY* pkey = EVP_PKEY_new_raw_private_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), 32);
    if (!pkey) return nullptr;
    return std::unique_ptr<Ed25519Key>(new Ed25519Key(pkey, true));
}

// Tries a direct read of the common layout first, and falls through to OpenSSL's PEM reader when
// that does not match, so an unusual but valid file still loads. The size cap also keeps the later
// cast to int in range.
std::unique_ptr<Ed25519Key> Ed25519Key::FromPublicPem(std::string_view pem) {
    if (pem.empty() || pem.size() > 16 * 1024) return nullptr;
    // The usual file: one base64 block of the fixed 44-byte SubjectPublicKeyInfo. Read directly:
    // OpenSSL's general decoders cost milliseconds per key.
    constexpr std::string_view kBegin = "-----BEGIN PUBLIC KEY-----";
    constexpr std::string_view kEnd = "-----END PUBLIC KEY-----";
    const size_t begin = pem.find(kBegin);
    const size_t end = pem.find(kEnd);
    // The end marker must come after the start marker, or the length computed for substr would
    // wrap around.
    if (begin != std::string_view::npos && end != std::string_view::npos && end > begin) {
        std::string body;
        for (char c : pem.substr(begin + kBegin.size(), end - begin - kBegin.size()))
            if (c != '\n' && c != '\r' && c != ' ' && c != '\t') body += c;
        auto der = Base64Decode(body);
        // The 12 prefix bytes plus 32 key bytes make 44, which is 60 characters of base64.
        // Comparing the prefix rejects other key types of the same length.
        if (der && der->size() == kSpkiPrefix.size() + 32 &&
            der->compare(0, kSpkiPrefix.size(), kSpkiPrefix) == 0) {
            EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(
                EVP_PKEY_ED25519, nullptr,
                reinterpret_cast<const unsigned char*>(der->data() + kSpkiPrefix.size()), 32);
            if (pkey) return std::unique_ptr<Ed25519Key>(new Ed25519Key(pkey, false));
        }
    }
    // The BIO reads straight from the caller's text without copying it, so it is freed before this
    // function returns.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return nullptr;
    EVP_PKEY* pkey = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!pkey) return nullptr;
    // The PEM reader accepts RSA, EC and other public keys too. No object owns the key yet, so a
    // wrong type has to be freed by hand.
    if (EVP_PKEY_get_id(pkey) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(pkey);
        return nullptr;
    }
    return std::unique_ptr<Ed25519Key>(new Ed25519Key(pkey, false));
}

Ed25519Key::~Ed25519Key() {
    EVP_PKEY_free(Key(pkey_));
}

// Prepends the fixed prefix to the raw key, which is the form FromPublicPem reads directly. Gives
// an empty string when OpenSSL cannot supply 32 bytes.
std::string Ed25519Key::PublicPem() const {
    unsigned char raw[32];
    size_t length = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(Key(pkey_), raw, &length) != 1 || length != 32) return {};
    const std::string der =
        std::string(kSpkiPrefix) + std::string(reinterpret_cast<char*>(raw), 32);
    return "-----BEGIN PUBLIC KEY-----\n" + Base64Encode(der) + "\n-----END PUBLIC KEY-----\n";
}

std::string Ed25519Key::RawPrivate() const {
    if (!hasPrivate_) return {};
    std::string out(32, '\0');
    // Goes in as the buffer's capacity and comes back as the number of bytes written.
    size_t length = out.size();
    if (EVP_PKEY_get_raw_private_key(Key(pkey_), reinterpret_cast<unsigned char*>(out.data()),
                                     &length) != 1 ||
        length != 32)
        return {};
    return out;
}

// The first EVP_DigestSign call, with no buffer, reports the signature's size, and the second
// fills it. Each failure leaves `out` empty, and the context is freed on both outcomes. A 64-byte
// signature becomes 88 characters.
std::string Ed25519Key::SignBase64(std::string_view message) const {
    if (!hasPrivate_) return {};
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return {};
    std::string out;
    size_t length = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(message.data());
    // Ed25519 hashes the message itself: no digest is named, and the message goes in one call.
    if (EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, Key(pkey_)) == 1 &&
        EVP_DigestSign(ctx, nullptr, &length, data, message.size()) == 1) {
        std::vector<unsigned char> signature(length);
        if (EVP_DigestSign(ctx, signature.data(), &length, data, message.size()) == 1)
            out = Base64Encode(
                std::string_view(reinterpret_cast<const char*>(signature.data()), length));
    }
    EVP_MD_CTX_free(ctx);
    return out;
}

// Malformed base64 or a length other than 64 bytes counts as a failed check, not as an error.
// OpenSSL may return negative values for errors, so results are compared with 1 instead of being
// tested for non-zero.
bool Ed25519Key::VerifyBase64(std::string_view message, std::string_view signatureBase64) const {
    auto signature = Base64Decode(signatureBase64);
    if (!signature || signature->size() != 64) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return false;
    const bool ok =
        EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, Key(pkey_)) == 1 &&
        EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature->data()),
                         signature->size(), reinterpret_cast<const unsigned char*>(message.data()),
                         message.size()) == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}

std::string Base64Encode(std::string_view bytes) {
    // Four characters for each started group of three bytes, plus one for the terminating NUL that
    // EVP_EncodeBlock writes. For 32 bytes that is 4 x 11 + 1 = 45, cut back to 44 afterwards.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0 || text.size() > 1024 * 1024) return std::nullopt;
    // Checked here because EVP_DecodeBlock itself tolerates surrounding whitespace, which this
    // function must refuse.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '+' || c == '/';
        // Padding only in the last two places, and nothing plain after it.
        const bool pad =
            c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=');
        if (!plain && !pad) return std::nullopt;
    }
    if (text.empty()) return std::string();
    std::string out(text.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    size_t size = static_cast<size_t>(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    if (text.back() == '=') --size;
    // "QQ==" decodes to a count of 3, and the two padding characters bring it down to the single
    // byte "A".
    if (text.size() >= 2 && text[text.size() - 2] == '=') --size;
    out.resize(size);
    return out;
}

}  // namespace pellix
