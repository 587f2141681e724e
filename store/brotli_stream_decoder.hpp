#pragma once
// Streaming Brotli decode of one whole blob.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace veltanor {

// Decodes `blob` as one complete Brotli stream, 4,096 bytes in and out at a
// time, into a buffer first sized to the blob's length. Nothing when the
// stream is damaged, truncated or followed by stray bytes.
std::optional<std::vector<std::uint8_t>> decode_brotli_stream(std::span<const std::uint8_t> blob);

}  // namespace veltanor
