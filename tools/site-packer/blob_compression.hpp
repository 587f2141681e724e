#pragma once
// Brotli compression of one site file, with a cache of earlier results.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace veltanor {

// One complete Brotli stream of `bytes`. Media that is already compressed
// (MP3, WebP, fonts) gains nothing from the slow top quality, so a fast pass
// decides: when it saves less than a tenth, its result is kept.
std::vector<std::uint8_t> compress_site_file(std::span<const std::uint8_t> bytes);

// Compressed blobs by content digest under one folder, so a rebuild after one
// edited file compresses only that file.
class BlobCache {
public:
    explicit BlobCache(std::filesystem::path folder);
    std::vector<std::uint8_t> compressed(std::span<const std::uint8_t> bytes) const;

private:
    std::filesystem::path folder_;
};

}  // namespace veltanor
