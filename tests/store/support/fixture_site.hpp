#pragma once
// A small store built inside a test, by the same packing code as the real
// site, so that tests can choose exactly which files exist.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "store/embedded_asset_store.hpp"
#include "tools/site-packer/packed_site.hpp"

namespace veltanor::testing {

struct FixtureFile {
    std::string key;
    std::string content;
};

class FixtureSite {
public:
    // `page_hashes`: a page key -> the page's own script-hash texts (kind script).
    explicit FixtureSite(std::vector<FixtureFile> files,
                         std::map<std::string, std::vector<std::string>> page_hashes = {});
    FixtureSite(const FixtureSite&) = delete;
    FixtureSite& operator=(const FixtureSite&) = delete;

    EmbeddedAssetStore store() const;
    // Makes the blob of `key` the given bytes (to damage it).
    void replace_blob(std::string_view key, std::vector<std::uint8_t> blob);
    const PackedSite& packed() const { return site_; }

private:
    void index_rows();

    PackedSite site_;
    std::vector<AssetEntry> rows_;
    std::vector<ScriptHash> global_hashes_;
    std::vector<std::string> page_keys_;
    std::vector<std::vector<std::string>> page_hash_texts_;
    std::vector<std::vector<ScriptHash>> page_hash_records_;
    std::vector<PageScriptHashes> page_rows_;
    std::vector<Displacement> page_displacements_;
};

// Bytes of a text, for comparing decoded files.
std::vector<std::uint8_t> bytes_of(std::string_view text);
std::string text_of(const std::vector<std::uint8_t>& bytes);

}  // namespace veltanor::testing
