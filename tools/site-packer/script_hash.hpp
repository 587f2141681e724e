#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace veltanor {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::span<const std::uint8_t> bytes);
std::string sha256_hex(std::span<const std::uint8_t> bytes);

// "'sha256-" + standard Base64 of the SHA-256 digest of `bytes` + "'" (53 characters).
std::string script_hash_text(std::span<const std::uint8_t> bytes);

}  // namespace veltanor
