#pragma once
// The site compiled into the executable: one Brotli stream per file, found
// through a perfect-hash table, served through the AssetSource interface.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "store/asset_source.hpp"
#include "store/perfect_hash.hpp"

namespace veltanor {

struct AssetEntry {
    std::string_view key;                // "/" + site-root path, e.g. "/index.html"
    std::span<const std::uint8_t> blob;  // the file as one Brotli stream
};

// A perfect-hash table over constant rows: the key's hash with `seed` picks a
// displacement pair, which picks the one slot whose key is then compared.
// Rows are stored in slot order.
template <typename Row>
struct PerfectHashTable {
    std::span<const Row> rows;
    std::span<const Displacement> displacements;
    std::uint64_t seed = 0;

    const Row* find(std::string_view key) const {
        const std::size_t slot = slot_for_key(key, seed, displacements, rows.size());
        if (slot >= rows.size() || rows[slot].key != key) {
            return nullptr;
        }
        return &rows[slot];
    }
};

struct PageScriptHashes {
    std::string_view key;  // the page's asset key
    std::span<const ScriptHash> hashes;
};

// Only references to constant tables and plain numbers: copying it is cheap
// and shares the tables.
class EmbeddedAssetStore final : public AssetSource {
public:
    EmbeddedAssetStore(PerfectHashTable<AssetEntry> assets,
                       std::span<const ScriptHash> global_script_hashes,
                       PerfectHashTable<PageScriptHashes> page_script_hashes);

    void attach(AttachingApplication& application) const override;
    // The whole decoded file; nothing when the key is absent or its blob is damaged.
    std::optional<std::vector<std::uint8_t>> read_asset(std::string_view key) const override;
    // Every key with its compressed blob, in stored order; nothing decoded.
    AssetListing list_assets() const override;
    // The global records, then the page's own ones.
    std::vector<ScriptHash> script_hashes(std::string_view page_key) const override;

    const PerfectHashTable<AssetEntry>& assets() const { return assets_; }
    std::span<const ScriptHash> global_script_hashes() const { return global_script_hashes_; }
    const PerfectHashTable<PageScriptHashes>& page_script_hashes() const { return page_script_hashes_; }

private:
    PerfectHashTable<AssetEntry> assets_;
    std::span<const ScriptHash> global_script_hashes_;
    PerfectHashTable<PageScriptHashes> page_script_hashes_;
};

// The store of the site (www/ with the media the build generated), packed at
// build time (library veltanor_site).
EmbeddedAssetStore embedded_site_store();

}  // namespace veltanor
