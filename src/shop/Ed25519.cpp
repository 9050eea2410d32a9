#include "shop/Ed25519.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <vector>

namespace pellix {
namespace {

EVP_PKEY* Key(void* p) {
    return static_cast<EVP_PKEY*>(p);
}

std::string BioText(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

}  // namespace

std::unique_ptr<Ed25519Key> Ed25519Key::Generate() {
    EVP_PKEY* pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!pkey) return nullptr;
    return std::unique_ptr<Ed25519Key>(new Ed25519Key(pkey, true));
}

std::unique_ptr<Ed25519Key> Ed25519Key::FromPrivatePem(std::string_view pem) {
    if (pem.empty() || pem.size() > 16 * 1024) return nullptr;
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return nullptr;
    EVP_PKEY* pkey = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!pkey) return nullptr;
    if (EVP_PKEY_get_id(pkey) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(pkey);
        return nullptr;
    }
    return std::unique_ptr<Ed25519Key>(new Ed25519Key(pkey, true));
}

std::unique_ptr<Ed25519Key> Ed25519Key::FromPublicPem(std::string_view pem) {
    if (pem.empty() || pem.size() > 16 * 1024) return nullptr;
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return nullptr;
    EVP_PKEY* pkey = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!pkey) return nullptr;
    if (EVP_PKEY_get_id(pkey) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(pkey);
        return nullptr;
    }
    return std::unique_ptr<Ed25519Key>(new Ed25519Key(pkey, false));
}

Ed25519Key::~Ed25519Key() {
    EVP_PKEY_free(Key(pkey_));
}

std::string Ed25519Key::PublicPem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio) return {};
    std::string out;
    if (PEM_write_bio_PUBKEY(bio, Key(pkey_)) == 1) out = BioText(bio);
    BIO_free(bio);
    return out;
}

std::string Ed25519Key::PrivatePem() const {
    if (!hasPrivate_) return {};
    BIO* bio = BIO_new(BIO_s_secmem());
    if (!bio) bio = BIO_new(BIO_s_mem());
    if (!bio) return {};
    std::string out;
    if (PEM_write_bio_PrivateKey(bio, Key(pkey_), nullptr, nullptr, 0, nullptr, nullptr) == 1)
        out = BioText(bio);
    BIO_free(bio);
    return out;
}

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
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0 || text.size() > 1024 * 1024) return std::nullopt;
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
    if (text.size() >= 2 && text[text.size() - 2] == '=') --size;
    out.resize(size);
    return out;
}

}  // namespace pellix
