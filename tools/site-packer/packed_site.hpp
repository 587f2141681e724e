#pragma once
// The site as the store holds it: compressed blobs in slot order, the
// displacement table that finds them, and the script-hash list.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "store/perfect_hash.hpp"
#include "tools/site-packer/site_files.hpp"

namespace veltanor {

// Fixed, so that the same site always gives the same tables.
inline constexpr std::uint64_t default_site_seed = 0x56454c54414e4f52ULL;  // "VELTANOR"

struct PackedAsset {
    std::string key;
    std::vector<std::uint8_t> blob;
};

struct PackedSite {
    std::uint64_t seed = default_site_seed;
    std::vector<Displacement> displacements;
    std::vector<PackedAsset> assets;         // in slot order
    std::vector<std::string> script_hashes;  // one per ".js" file, in key order
};

using Compressor = std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)>;

// Compresses every file (several at once) and lays out the table. Throws
// SitePackError on colliding keys.
PackedSite pack_site(std::vector<SiteFile> files, const Compressor& compress,
                     std::uint64_t seed = default_site_seed);

}  // namespace veltanor
