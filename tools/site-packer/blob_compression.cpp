#include "tools/site-packer/blob_compression.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <system_error>
#include <thread>

#include "store/brotli_stream_decoder.hpp"
#include "tools/site-packer/script_hash.hpp"
#include "tools/site-packer/site_pack_error.hpp"

namespace veltanor {
namespace {

constexpr int fast_quality = 5;
constexpr int best_quality = BROTLI_MAX_QUALITY;
// Bumped whenever the compression settings change, so old cache files are not reused.
constexpr const char* cache_version = "q5-11-wfit-v2";

// The smallest window that holds the whole file: the decoder's ring buffer is
// as large as the window, so a small file decodes in a small, cache-warm buffer.
int window_bits_for(std::size_t size) {
    int bits = BROTLI_MIN_WINDOW_BITS;
    while (bits < BROTLI_MAX_WINDOW_BITS && (std::size_t{1} << bits) - 16 < size) {
        ++bits;
    }
    return bits;
}

std::vector<std::uint8_t> compress_with(std::span<const std::uint8_t> bytes, int quality) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()));
    std::size_t size = out.size();
    if (out.empty() || BrotliEncoderCompress(quality, window_bits_for(bytes.size()), BROTLI_MODE_GENERIC, bytes.size(),
                                             bytes.data(), &size, out.data()) != BROTLI_TRUE) {
        throw SitePackError("Brotli compression failed");
    }
    out.resize(size);
    return out;
}

}  // namespace

std::vector<std::uint8_t> compress_site_file(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> fast = compress_with(bytes, fast_quality);
    if (fast.size() * 10 >= bytes.size() * 9) {
        return fast;
    }
    return compress_with(bytes, best_quality);
}

BlobCache::BlobCache(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
}

std::vector<std::uint8_t> BlobCache::compressed(std::span<const std::uint8_t> bytes) const {
    const std::filesystem::path entry = folder_ / (sha256_hex(bytes) + "." + cache_version + ".br");
    if (std::ifstream in{entry, std::ios::binary}) {
        std::vector<std::uint8_t> blob{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // A damaged entry would embed a file that reads as missing: only a
        // blob that decodes back to these very bytes is reused.
        const auto decoded = decode_brotli_stream(blob);
        if (!in.bad() && decoded && std::equal(decoded->begin(), decoded->end(), bytes.begin(), bytes.end())) {
            return blob;
        }
    }
    std::vector<std::uint8_t> blob = compress_site_file(bytes);
    // Written under a temporary name first: a build stopped half-way leaves no torn entry.
    const std::filesystem::path partial =
        entry.string() + ".partial-" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
        if (!out) {
            return blob;  // a cache that cannot be written only costs time
        }
    }
    std::error_code ignored;
    std::filesystem::rename(partial, entry, ignored);
    return blob;
}

}  // namespace veltanor
