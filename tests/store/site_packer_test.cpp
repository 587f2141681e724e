// The packing side: perfect-hash layout, keys, refusals, script hashes, cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "store/brotli_stream_decoder.hpp"
#include "store/embedded_asset_store.hpp"
#include "tools/site-packer/blob_compression.hpp"
#include "tools/site-packer/perfect_hash_builder.hpp"
#include "tools/site-packer/script_hash.hpp"
#include "tools/site-packer/site_files.hpp"
#include "tools/site-packer/site_pack_error.hpp"

namespace veltanor {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> numbered_keys(std::size_t count) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count; ++i) {
        keys.push_back("/development/audio/teacher/words/" + std::to_string(i) + ".mp3");
    }
    return keys;
}

TEST(PerfectHashBuilder, PlacesEveryKeyInItsOwnSlotAndIsReproducible) {
    for (std::size_t count : {1u, 2u, 5u, 6u, 100u, 558u, 2000u}) {
        const std::vector<std::string> keys = numbered_keys(count);
        const auto layout = build_perfect_hash(keys, 42);
        ASSERT_TRUE(layout.has_value()) << count;
        EXPECT_EQ(layout->displacements.size(), (count + 4) / 5) << count;
        std::set<std::size_t> placed(layout->key_of_slot.begin(), layout->key_of_slot.end());
        EXPECT_EQ(placed.size(), count);
        for (std::size_t slot = 0; slot < count; ++slot) {
            const std::string& key = keys[layout->key_of_slot[slot]];
            EXPECT_EQ(slot_for_key(key, layout->seed, layout->displacements, count), slot) << key;
        }
        const auto again = build_perfect_hash(keys, 42);
        EXPECT_EQ(again->seed, layout->seed);
        EXPECT_EQ(again->displacements, layout->displacements);
        EXPECT_EQ(again->key_of_slot, layout->key_of_slot);
    }
    EXPECT_EQ(build_perfect_hash(numbered_keys(558), 42)->displacements.size(), 112u);
}

TEST(PerfectHashBuilder, DuplicateKeysHaveNoLayout) {
    EXPECT_FALSE(build_perfect_hash({"/a.html", "/b.html", "/a.html"}, 1).has_value());
}

class SiteFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("veltanor-site-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    void write(const std::string& relative, const std::string& content) {
        fs::create_directories((folder_ / relative).parent_path());
        std::ofstream(folder_ / relative, std::ios::binary) << content;
    }
    fs::path folder_;
};

TEST_F(SiteFolder, ListsEveryFileRecursivelyWithSlashKeysInKeyOrder) {
    write("index.html", "root");
    write("development/js/words.js", "w");
    write("development/js/words-demo.js", "d");
    write("development/audio/teacher/typing/please-type-the word.mp3", "ID3");
    fs::create_directories(folder_ / "development/empty-folder");
    std::vector<std::string> keys;
    for (const SiteFilePath& file : list_site_files(folder_)) {
        keys.push_back(file.key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"/development/audio/teacher/typing/please-type-the word.mp3",
                                              "/development/js/words-demo.js", "/development/js/words.js",
                                              "/index.html"}));
}

TEST_F(SiteFolder, RefusesKeysThatWouldReachTheSameFile) {
    write("development/a/b.js", "one");
    write("development/a\\b.js", "two");
    try {
        list_site_files(folder_);
        FAIL() << "colliding keys were accepted";
    } catch (const SitePackError& error) {
        EXPECT_NE(std::string(error.what()).find("/development/a\\b.js"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("/development/a/b.js"), std::string::npos) << error.what();
    }
}

TEST_F(SiteFolder, LaysTheGeneratedMediaOverThePagesAndRefusesAFileInBoth) {
    write("www/index.html", "root");
    write("www/development/js/audio.js", "a");
    write("media/development/audio/sounds/score-bell.mp3", "ID3");
    write("media/fonts/Andika-Regular.woff2", "wOF2");
    const fs::path folders[] = {folder_ / "www", folder_ / "media"};
    std::vector<std::string> keys;
    for (const SiteFilePath& file : list_site_files(folders)) {
        keys.push_back(file.key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"/development/audio/sounds/score-bell.mp3", "/development/js/audio.js",
                                              "/fonts/Andika-Regular.woff2", "/index.html"}));

    write("media/development/js/audio.js", "generated");
    try {
        list_site_files(folders);
        FAIL() << "a key found in both folders was accepted";
    } catch (const SitePackError& error) {
        EXPECT_NE(std::string(error.what()).find((folder_ / "www/development/js/audio.js").string()), std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find((folder_ / "media/development/js/audio.js").string()),
                  std::string::npos)
            << error.what();
    }
}

TEST_F(SiteFolder, RefusesAFileItCannotRead) {
    write("index.html", "root");
    fs::create_symlink(folder_ / "gone.mp3", folder_ / "broken.mp3");
    try {
        for (const SiteFilePath& file : list_site_files(folder_)) {
            read_site_file(file);
        }
        FAIL() << "an unreadable file was accepted";
    } catch (const SitePackError& error) {
        EXPECT_NE(std::string(error.what()).find("broken.mp3"), std::string::npos) << error.what();
    }
}

TEST_F(SiteFolder, CacheReusesGoodBlobsAndReplacesDamagedOnes) {
    const BlobCache cache(folder_ / "cache");
    const std::string text(10'000, 'a');
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const std::vector<std::uint8_t> first = cache.compressed(bytes);
    ASSERT_EQ(std::distance(fs::directory_iterator(folder_ / "cache"), fs::directory_iterator()), 1);
    const fs::path entry = fs::directory_iterator(folder_ / "cache")->path();
    EXPECT_EQ(cache.compressed(bytes), first);

    std::ofstream(entry, std::ios::binary | std::ios::trunc) << "damaged";
    const std::vector<std::uint8_t> again = cache.compressed(bytes);
    const auto decoded = decode_brotli_stream(again);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(std::equal(decoded->begin(), decoded->end(), bytes.begin(), bytes.end()));
}

TEST(ScriptHash, IsSha256InStandardBase64WithinQuotes) {
    EXPECT_EQ(script_hash_text({}), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
    const std::string script = "window.VelCourse = {};\n";
    const std::string text =
        script_hash_text({reinterpret_cast<const std::uint8_t*>(script.data()), script.size()});
    EXPECT_EQ(text.size(), 53u);
    EXPECT_TRUE(text.starts_with("'sha256-"));
    EXPECT_TRUE(text.ends_with("='"));
}

TEST(BlobCompression, EveryKindOfFileRoundTrips) {
    std::string noise(100'000, '\0');
    unsigned state = 1;
    for (char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    for (const std::string& text : {std::string(), std::string("x"), std::string(1'000'000, 'z'), noise}) {
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        const auto decoded = decode_brotli_stream(compress_site_file(bytes));
        ASSERT_TRUE(decoded.has_value()) << text.size();
        EXPECT_TRUE(std::equal(decoded->begin(), decoded->end(), bytes.begin(), bytes.end())) << text.size();
    }
}

}  // namespace
}  // namespace veltanor
