/*
 * Serves the compiled-in site through AssetSource. Lookups go through the two perfect-hash tables,
 * and each read decodes the file from its Brotli blob. Script hashes combine the global list with
 * the page's own. The store holds only views of constant tables, so every method is const and
 * keeps no state.
 */
#include "store/embedded_asset_store.hpp"

#include "store/brotli_stream_decoder.hpp"

namespace veltanor {

EmbeddedAssetStore::EmbeddedAssetStore(PerfectHashTable<AssetEntry> assets,
                                       std::span<const ScriptHash> global_script_hashes,
                                       PerfectHashTable<PageScriptHashes> page_script_hashes)
    : assets_(assets),
      global_script_hashes_(global_script_hashes),
      page_script_hashes_(page_script_hashes) {}

// The store needs nothing from the application, so attaching does nothing.
void EmbeddedAssetStore::attach(AttachingApplication& /*application*/) const {}

std::optional<std::vector<std::uint8_t>> EmbeddedAssetStore::read_asset(std::string_view key) const {
    // find gives null both for a key absent from the table and for a slot that holds another key.
    const AssetEntry* entry = assets_.find(key);
    if (entry == nullptr) {
        return std::nullopt;
    }
    // Each call decodes the blob afresh; a damaged blob yields nothing, just as an absent key
    // does.
    return decode_brotli_stream(entry->blob);
}

AssetListing EmbeddedAssetStore::list_assets() const {
    AssetListing listing;
    listing.reserve(assets_.rows.size());
    for (const AssetEntry& entry : assets_.rows) {
        // Keys and blobs are views into the constant tables and stay compressed.
        listing.emplace_back(entry.key, entry.blob);
    }
    return listing;
}

std::vector<ScriptHash> EmbeddedAssetStore::script_hashes(std::string_view page_key) const {
    // The global hashes are copied first, so a page without an entry of its own gets only them.
    std::vector<ScriptHash> hashes(global_script_hashes_.begin(), global_script_hashes_.end());
    if (const PageScriptHashes* page = page_script_hashes_.find(page_key)) {
        hashes.insert(hashes.end(), page->hashes.begin(), page->hashes.end());
    }
    return hashes;
}

}  // namespace veltanor
