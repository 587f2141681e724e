// The store generated from www/ by the build: exactly the site's files, each
// decoding to its bytes, with one script hash per page script.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "src/store/embedded_asset_store.hpp"
#include "tools/site-packer/script_hash.hpp"
#include "tools/site-packer/site_files.hpp"

namespace veltanor {
namespace {

TEST(GeneratedSite, HoldsEveryFileOfTheSiteFolderDecodingToItsBytes) {
    const EmbeddedAssetStore store = embedded_site_store();
    std::map<std::string, std::vector<std::uint8_t>> on_disk;
    for (const SiteFilePath& file : list_site_files(VELTANOR_SITE_FOLDER)) {
        on_disk.emplace(file.key, read_site_file(file));
    }
    const AssetListing listing = store.list_assets();
    ASSERT_EQ(listing.size(), on_disk.size()) << "rebuild: www/ changed since the store was generated";
    for (const auto& [key, blob] : listing) {
        const auto found = on_disk.find(std::string(key));
        ASSERT_NE(found, on_disk.end()) << key;
        const auto decoded = store.read_asset(key);
        ASSERT_TRUE(decoded.has_value()) << key;
        EXPECT_TRUE(*decoded == found->second) << key;
    }
    EXPECT_TRUE(on_disk.contains("/index.html"));
    EXPECT_EQ(store.assets().displacements.size(), (listing.size() + 4) / 5);
}

TEST(GeneratedSite, HasOneScriptHashPerScriptInPathOrderAndNoPageHashes) {
    const EmbeddedAssetStore store = embedded_site_store();
    std::vector<std::string> expected;
    for (const SiteFilePath& file : list_site_files(VELTANOR_SITE_FOLDER)) {
        if (file.key.ends_with(".js")) {
            expected.push_back(script_hash_text(read_site_file(file)));
        }
    }
    const std::vector<ScriptHash> hashes = store.script_hashes("/development/index.html");
    ASSERT_EQ(hashes.size(), expected.size());
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        EXPECT_EQ(hashes[i].kind, ScriptHashKind::script);
        EXPECT_EQ(hashes[i].text, expected[i]);
    }
    EXPECT_TRUE(store.page_script_hashes().rows.empty());
    EXPECT_EQ(store.page_script_hashes().seed, store.assets().seed);
}

TEST(GeneratedSite, RootPageRedirectsToTheLandingPage) {
    const auto page = embedded_site_store().read_asset("/index.html");
    ASSERT_TRUE(page.has_value());
    const std::string text(page->begin(), page->end());
    EXPECT_NE(text.find("<title>Vel Tanor</title>"), std::string::npos);
    EXPECT_NE(text.find("content=\"0; url=/development/index.html\""), std::string::npos);
    EXPECT_NE(text.find("location.replace(\"/development/index.html\")"), std::string::npos);
    EXPECT_NE(text.find("<body></body>"), std::string::npos);
}

}  // namespace
}  // namespace veltanor
