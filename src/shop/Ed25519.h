#pragma once
// Ed25519 signatures through OpenSSL 3, for the store's receipts: the store simulator signs with
// its private key, the shop verifies with the public key its settings name.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pellix {

class Ed25519Key {
public:
    // A new key pair from the system's random source; null when OpenSSL refuses.
    static std::unique_ptr<Ed25519Key> Generate();
    // From the 32 bytes of a private key (as RawPrivate() gives them); null when not 32 bytes.
    static std::unique_ptr<Ed25519Key> FromRawPrivate(std::string_view bytes);
    // From PEM text of a public key ("PUBLIC KEY"); null when it holds no Ed25519 key.
    static std::unique_ptr<Ed25519Key> FromPublicPem(std::string_view pem);
    ~Ed25519Key();
    Ed25519Key(const Ed25519Key&) = delete;
    Ed25519Key& operator=(const Ed25519Key&) = delete;

    bool HasPrivate() const { return hasPrivate_; }
    std::string PublicPem() const;
    // The 32 bytes of the private key; empty for a public key. The caller stores them where only
    // their owner can read them, never logs them, and wipes its copy (OPENSSL_cleanse).
    std::string RawPrivate() const;

    // The signature of `message`, base64; empty without the private key.
    std::string SignBase64(std::string_view message) const;
    // True when `signatureBase64` is a valid signature of `message` by this key.
    bool VerifyBase64(std::string_view message, std::string_view signatureBase64) const;

private:
    Ed25519Key(void* pkey, bool hasPrivate) : pkey_(pkey), hasPrivate_(hasPrivate) {}
    void* pkey_;  // EVP_PKEY*
    bool hasPrivate_;
};

// Standard base64 with padding; Decode gives nullopt for anything else.
std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace pellix
