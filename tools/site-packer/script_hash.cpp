/*
 * Computes SHA-256 through OpenSSL's one-shot EVP_Digest. It gives the digest in two text forms:
 * lower-case hex, used as the blob cache's file names, and the quoted Base64 script-hash form. Any
 * digest failure throws SitePackError.
 */
#include "tools/site-packer/script_hash.hpp"

#include <openssl/evp.h>

#include "tools/site-packer/site_pack_error.hpp"

namespace veltanor {

Sha256Digest sha256(std::span<const std::uint8_t> bytes) {
    Sha256Digest digest{};
    unsigned int length = 0;
    // The length check guarantees all 32 digest bytes were filled.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size()) {
        throw SitePackError("SHA-256 failed");
    }
    return digest;
}

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
    // High nibble first, so 32 bytes become 64 lower-case hex characters.
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : sha256(bytes)) {
        text += hex[byte >> 4];
        text += hex[byte & 0x0f];
    }
    return text;
}

std::string script_hash_text(std::span<const std::uint8_t> bytes) {
    const Sha256Digest digest = sha256(bytes);
    // Base64 of 32 bytes is 44 characters; EVP_EncodeBlock adds a terminating NUL.
    std::array<unsigned char, 45> base64{};
    // The count returned excludes the NUL: 32 bytes give 44 characters, ending in one '=' of
    // padding.
    const int written = EVP_EncodeBlock(base64.data(), digest.data(), static_cast<int>(digest.size()));
    return "'sha256-" + std::string(reinterpret_cast<const char*>(base64.data()), static_cast<std::size_t>(written)) +
           "'";
}

}  // namespace veltanor
