// The store's operations on small fixture stores.
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <memory>
#include <optional>
#include <random>

#include "store/embedded_asset_store.hpp"
#include "tests/store/support/fixture_site.hpp"

namespace veltanor::testing {
namespace {

std::string random_text(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string text(size, '\0');
    for (char& c : text) {
        c = static_cast<char>(generator());
    }
    return text;
}

// Large enough for many 4,096-byte windows in and out, and for a decoded
// file many times its compressed length.
const std::string long_page = [] {
    std::string page = "<!DOCTYPE html><p>";
    while (page.size() < 300'000) {
        page += "listen and say it again; ";
    }
    return page;
}();
const std::string noise = random_text(50'000, 7);

std::vector<FixtureFile> sample_files() {
    return {{"/index.html", "<!DOCTYPE html><title>Vel Tanor</title>"},
            {"/development/long.html", long_page},
            {"/development/audio/noise.mp3", noise},
            {"/development/empty.txt", ""},
            {"/development/js/words.js", "var words;"},
            {"/development/js/audio.js", "var audio;"},
            {"/development/js/words-demo.js", "var demo;"}};
}

TEST(EmbeddedAssetStore, ReadsEveryFileWholeAndNothingForAbsentKeys) {
    const FixtureSite site(sample_files());
    const EmbeddedAssetStore store = site.store();
    for (const FixtureFile& file : sample_files()) {
        const auto bytes = store.read_asset(file.key);
        ASSERT_TRUE(bytes.has_value()) << file.key;
        EXPECT_EQ(text_of(*bytes), file.content) << file.key;
    }
    const std::vector<std::string> absent_keys = {"", "/", "index.html", "/INDEX.HTML", "/index.html/",
                                                  "/development", "/development/long.htm",
                                                  std::string("/index.html\0", 12)};
    for (const std::string& absent : absent_keys) {
        EXPECT_FALSE(store.read_asset(absent).has_value()) << absent;
    }
}

TEST(EmbeddedAssetStore, DamagedBlobReadsAsNothing) {
    const std::string content = "<!DOCTYPE html><p>fine</p>";
    std::vector<std::uint8_t> good;
    {
        const FixtureSite site({{"/page.html", content}});
        good = site.packed().assets.front().blob;
    }
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0);
    std::vector<std::uint8_t> flipped = good;
    flipped[flipped.size() / 2] ^= 0x5a;
    const std::vector<std::vector<std::uint8_t>> damaged = {{}, truncated, trailing, flipped, {0xff, 0xff, 0xff}};

    for (std::size_t i = 0; i < damaged.size(); ++i) {
        FixtureSite site({{"/page.html", content}, {"/other.html", content}});
        site.replace_blob("/page.html", damaged[i]);
        const EmbeddedAssetStore store = site.store();
        const auto bytes = store.read_asset("/page.html");
        // A flipped bit may still decode; it must then not pass as the original.
        if (bytes) {
            EXPECT_NE(text_of(*bytes), content) << "case " << i;
        } else {
            SUCCEED();
        }
        EXPECT_TRUE(store.read_asset("/other.html").has_value()) << "case " << i;
    }
}

TEST(EmbeddedAssetStore, ListsKeysAndCompressedBlobsInStoredOrder) {
    const FixtureSite site(sample_files());
    const EmbeddedAssetStore store = site.store();
    const AssetListing listing = store.list_assets();
    const auto& rows = store.assets().rows;
    ASSERT_EQ(listing.size(), rows.size());
    ASSERT_EQ(listing.size(), sample_files().size());
    for (std::size_t slot = 0; slot < rows.size(); ++slot) {
        EXPECT_EQ(listing[slot].first, rows[slot].key);
        // The very bytes of the table, not a decoded copy.
        EXPECT_EQ(listing[slot].second.data(), rows[slot].blob.data());
        EXPECT_EQ(listing[slot].second.size(), rows[slot].blob.size());
        // Stored order is slot order: each key is found in its own slot.
        EXPECT_EQ(store.assets().find(rows[slot].key), &rows[slot]);
    }
    // The noise stays about its own size once compressed; the page shrinks a lot.
    for (const auto& [key, blob] : listing) {
        if (key == "/development/long.html") {
            EXPECT_LT(blob.size() * 20, long_page.size());
        }
        if (key == "/development/audio/noise.mp3") {
            EXPECT_LT(blob.size(), noise.size() + 64);
        }
    }
}

TEST(EmbeddedAssetStore, CopiesOutliveTheStoreTheyWereCopiedFrom) {
    const FixtureSite site(sample_files());
    std::unique_ptr<AssetSource> copy;
    {
        auto original = std::make_unique<EmbeddedAssetStore>(site.store());
        copy = std::make_unique<EmbeddedAssetStore>(*original);
    }
    const auto bytes = copy->read_asset("/development/long.html");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(text_of(*bytes), long_page);
    EXPECT_EQ(copy->list_assets().size(), sample_files().size());
    EXPECT_EQ(copy->script_hashes("/index.html").size(), 3u);
}

TEST(EmbeddedAssetStore, ScriptHashesAreTheGlobalListThenThePagesOwn) {
    const FixtureSite site(sample_files(), {{"/index.html", {"'sha256-page'"}}});
    const EmbeddedAssetStore store = site.store();

    const std::vector<ScriptHash> global = store.script_hashes("/development/long.html");
    ASSERT_EQ(global.size(), 3u);
    // One per ".js" file, in key order: audio.js, words-demo.js, words.js.
    EXPECT_EQ(global[0].text, "'sha256-o9emG48BaHC3CubPsfPipiMiV2iVXGEnIsYB+7nEGqQ='");
    for (const ScriptHash& hash : global) {
        EXPECT_EQ(hash.kind, ScriptHashKind::script);
        EXPECT_EQ(hash.text.size(), 53u);
    }

    const std::vector<ScriptHash> page = store.script_hashes("/index.html");
    ASSERT_EQ(page.size(), 4u);
    EXPECT_EQ(page.back().text, "'sha256-page'");
    for (std::size_t i = 0; i < global.size(); ++i) {
        EXPECT_EQ(page[i].text, global[i].text);
    }
}

TEST(EmbeddedAssetStore, AnEmptyStoreAnswersNothing) {
    const FixtureSite site({});
    const EmbeddedAssetStore store = site.store();
    EXPECT_FALSE(store.read_asset("/index.html").has_value());
    EXPECT_TRUE(store.list_assets().empty());
    EXPECT_TRUE(store.script_hashes("/index.html").empty());
}

}  // namespace
}  // namespace veltanor::testing
