/*
 * Builds a small store for tests by packing the given files with the real packer and Brotli
 * compressor, then lays out a second perfect-hash table for each page's own script hashes under
 * the site's seed. The constructor fills every member vector. store() assembles an
 * EmbeddedAssetStore from those members. replace_blob edits one packed asset and re-runs
 * index_rows so that rows_ stays in step with site_.assets.
 */
#include "tests/store/support/fixture_site.hpp"

#include <stdexcept>

#include "tools/site-packer/blob_compression.hpp"
#include "tools/site-packer/perfect_hash_builder.hpp"

namespace veltanor::testing {

FixtureSite::FixtureSite(std::vector<FixtureFile> files, std::map<std::string, std::vector<std::string>> page_hashes) {
    std::vector<SiteFile> site_files;
    for (FixtureFile& file : files) {
        site_files.push_back({std::move(file.key), bytes_of(file.content)});
    }
    // pack_site sorts the files by key and may move past the default seed, so site_.seed holds the
    // seed the asset layout actually used.
    site_ = pack_site(std::move(site_files), compress_site_file);
    for (const std::string& text : site_.script_hashes) {
        global_hashes_.push_back({ScriptHashKind::script, text});
    }

    // The std::map yields pages in key order, so page_keys_[i] and page_hash_texts_[i] always
    // describe the same page.
    for (auto& [key, texts] : page_hashes) {
        page_keys_.push_back(key);
        page_hash_texts_.push_back(std::move(texts));
    }
    const auto layout = build_perfect_hash(page_keys_, site_.seed);
    if (!layout) {
        throw std::runtime_error("no layout for the page table");
    }
    page_displacements_ = layout->displacements;
    // Records are built per page index first; the loop below reorders them into slot order.
    page_hash_records_.resize(page_keys_.size());
    for (std::size_t page = 0; page < page_keys_.size(); ++page) {
        for (const std::string& text : page_hash_texts_[page]) {
            page_hash_records_[page].push_back({ScriptHashKind::script, text});
        }
    }
    // key_of_slot maps each slot to a page index, so page_rows_ comes out in slot order to match
    // page_displacements_.
    for (std::size_t page : layout->key_of_slot) {
        page_rows_.push_back({page_keys_[page], page_hash_records_[page]});
    }
    index_rows();
}

// Rebuilt from scratch, in slot order, each time site_.assets changes.
void FixtureSite::index_rows() {
    rows_.clear();
    for (const PackedAsset& asset : site_.assets) {
        rows_.push_back({asset.key, asset.blob});
    }
}

EmbeddedAssetStore FixtureSite::store() const {
    return EmbeddedAssetStore({rows_, site_.displacements, site_.seed}, global_hashes_,
                              {page_rows_, page_displacements_, site_.seed});
}

// Linear search by exact key; an unknown key throws invalid_argument and leaves every blob
// unchanged.
void FixtureSite::replace_blob(std::string_view key, std::vector<std::uint8_t> blob) {
    for (PackedAsset& asset : site_.assets) {
        if (asset.key == key) {
            asset.blob = std::move(blob);
            index_rows();
            return;
        }
    }
    throw std::invalid_argument("no such fixture file");
}

std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

}  // namespace veltanor::testing
