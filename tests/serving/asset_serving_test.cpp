// respond_to_asset_request over a site-shaped fixture store: which file each
// address gets, with which type, headers and status.
#include <gtest/gtest.h>

#include "src/serving/asset_request.hpp"
#include "src/serving/asset_response.hpp"
#include "tests/serving/serving_fixture.hpp"

namespace veltanor::testing {
namespace {

struct ServedCase {
    std::string address;
    std::string expected_body;
    std::string expected_type;
};

class AssetServing : public ::testing::Test {
protected:
    AssetResponse get(std::string address, HeaderList headers = {}) const {
        return respond_to_asset_request({std::move(address), "GET", std::move(headers)}, store_, settings_);
    }
    FixtureSite site_{site_like_files()};
    EmbeddedAssetStore store_ = site_.store();
    ServingSettings settings_{host_origin, nullptr};
};

TEST_F(AssetServing, AnswersEachAddressWithItsFileAndType) {
    const std::string o(host_origin);
    const std::vector<ServedCase> cases = {
        // The bare origin, "/" and "/index.html" are the root page.
        {o, root_page, "text/html"},
        {o + "/", root_page, "text/html"},
        {o + "/index.html", root_page, "text/html"},
        // Trailing "/" dropped, then path + "/index.html".
        {o + "/development/", landing_page, "text/html"},
        {o + "/development", landing_page, "text/html"},
        // Path + ".html", typed by its signature although the path has no extension.
        {o + "/development/module1", module1_page, "text/html"},
        // Missing files get the root page, typed by its signature...
        {o + "/geo-country", root_page, "text/html"},
        {o + "/development/images/words/missing.webp", root_page, "text/html"},
        {o + "/development/audio/missing.mp3", root_page, "text/html"},
        // ...except under ".svg", where signatures are skipped.
        {o + "/development/images/flags/missing.svg", root_page, "image/svg+xml"},
        // Query and fragment never reach the look-up.
        {o + "/development/audio/sounds/score-bell.mp3?vtdev=k3j4h5", score_bell, "audio/mpeg"},
        {o + "/development/audio/sounds/score-bell.mp3#t=1", score_bell, "audio/mpeg"},
        {o + "/development/module1.html?devSection=2#menu", module1_page, "text/html"},
        {o + "?/development/module1.html", root_page, "text/html"},
        // The stored key holds a space; the request carries "%20".
        {o + "/development/audio/teacher/typing/please-type-the%20word.mp3", spaced_recording, "audio/mpeg"},
        // Decoded once only: "%2520" is "%20" literally, which names no file.
        {o + "/development/audio/teacher/typing/please-type-the%2520word.mp3", root_page, "text/html"},
        // Keys are case-sensitive.
        {o + "/DEVELOPMENT/MODULE1.HTML", root_page, "text/html"},
        {o + "/development/audio/sounds/Score-Bell.mp3", root_page, "text/html"},
        // The flags are typed by their extension, never by their contents.
        {o + "/development/images/flags/en.svg", flag, "image/svg+xml"},
        {o + "/development/images/flags/th.svg", flag, "image/svg+xml"},
        // Doubled slashes, "." parts, backslashes and an encoded "/" all separate.
        {o + "//development/./js\\audio.js", script, "text/javascript"},
        {o + "/development%2Fjs%2faudio.js", script, "text/javascript"},
        // ".." stays a part of its own and names nothing.
        {o + "/development/js/../module1.html", root_page, "text/html"},
        // Every shipped kind.
        {o + "/development/images/words/ant.webp", picture, "image/webp"},
        {o + "/development/css/module1.css", style, "text/css"},
        {o + "/development/data/lesson-001.json", lesson, "application/json"},
        {o + "/development/audio/learner/notes.txt", "recorded at home\n", "text/plain"},
        {o + "/fonts/Fredoka.woff2", font, "application/font-woff"},
        {o + "/development/icons/icon.png", icon, "image/png"},
        // Addresses not under the origin give the empty path.
        {"http://elsewhere.example/development/module1.html", root_page, "text/html"},
        {o + ".evil/development/module1.html", root_page, "text/html"},
        {"", root_page, "text/html"},
    };
    for (const ServedCase& served : cases) {
        const AssetResponse response = get(served.address);
        EXPECT_EQ(response.status, 200) << served.address;
        EXPECT_EQ(response.reason, "OK") << served.address;
        EXPECT_EQ(text_of(response.body), served.expected_body) << served.address;
        EXPECT_EQ(header(response, "Content-Type"), served.expected_type) << served.address;
    }
}

TEST_F(AssetServing, SendsExactlyTheOriginAndTheTypeHeaders) {
    const AssetResponse response = get(std::string(host_origin) + "/development/index.html");
    const HeaderList expected = {{"Access-Control-Allow-Origin", "veltanor://veltanor.localhost"},
                                 {"Content-Type", "text/html"}};
    EXPECT_EQ(response.headers, expected);
}

TEST_F(AssetServing, TheOriginIsAParameter) {
    const ServingSettings dev_server{"http://127.0.0.1:8765", nullptr};
    const AssetResponse response =
        respond_to_asset_request({"http://127.0.0.1:8765/development/module1", "GET", {}}, store_, dev_server);
    EXPECT_EQ(text_of(response.body), module1_page);
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "http://127.0.0.1:8765");
    // The host's own addresses are not under the dev server's origin.
    const AssetResponse other = respond_to_asset_request(
        {std::string(host_origin) + "/development/module1", "GET", {}}, store_, dev_server);
    EXPECT_EQ(text_of(other.body), root_page);
}

TEST_F(AssetServing, IgnoresRangeMethodAndOtherRequestHeaders) {
    const std::string address = std::string(host_origin) + "/development/audio/sounds/score-bell.mp3";
    const AssetResponse ranged = get(address, {{"Range", "bytes=2-5"}, {"If-None-Match", "\"x\""}});
    EXPECT_EQ(ranged.status, 200);
    EXPECT_EQ(text_of(ranged.body), score_bell);
    EXPECT_EQ(header(ranged, "Content-Range"), "<absent>");
    const AssetResponse posted = respond_to_asset_request({address, "POST", {}}, store_, settings_);
    EXPECT_EQ(posted.body, ranged.body);
    EXPECT_EQ(posted.headers, ranged.headers);
}

TEST_F(AssetServing, PagesWithInvalidUtf8AreServedWithReplacementCharacters) {
    const FixtureSite site({{"/index.html", root_page}, {"/bad.html", "<!DOCTYPE html>caf\xE9!"},
                            {"/bad.bin", "caf\xE9!"}});
    const EmbeddedAssetStore store = site.store();
    const std::string o(host_origin);
    EXPECT_EQ(text_of(respond_to_asset_request({o + "/bad.html", "GET", {}}, store, settings_).body),
              "<!DOCTYPE html>caf\xEF\xBF\xBD!");
    // Only pages are read as text.
    EXPECT_EQ(text_of(respond_to_asset_request({o + "/bad.bin", "GET", {}}, store, settings_).body), "caf\xE9!");
}

TEST_F(AssetServing, ADamagedBlobFallsThroughToTheNextCandidate) {
    FixtureSite site(site_like_files());
    site.replace_blob("/development/module1.html", {0x01, 0x02, 0x03});
    const EmbeddedAssetStore store = site.store();
    const AssetResponse response =
        respond_to_asset_request({std::string(host_origin) + "/development/module1", "GET", {}}, store, settings_);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(text_of(response.body), root_page);
}

TEST_F(AssetServing, WithoutAReadableRootPageAMissingFileIsA500) {
    FixtureSite damaged_root(site_like_files());
    damaged_root.replace_blob("/index.html", {0xff});
    const FixtureSite no_root({{"/development/index.html", landing_page}});
    for (const FixtureSite* site : std::vector<const FixtureSite*>{&damaged_root, &no_root}) {
        const EmbeddedAssetStore store = site->store();
        const AssetResponse response = respond_to_asset_request(
            {std::string(host_origin) + "/no/such%20file.mp3/?x", "GET", {}}, store, settings_);
        EXPECT_EQ(response.status, 500);
        EXPECT_EQ(response.reason, "Internal Server Error");
        EXPECT_EQ(text_of(response.body), "asset not found: no/such file.mp3");
        const HeaderList expected = {{"Access-Control-Allow-Origin", "veltanor://veltanor.localhost"},
                                     {"Content-Type", "text/plain"}};
        EXPECT_EQ(response.headers, expected);
    }
    const EmbeddedAssetStore store = no_root.store();
    EXPECT_EQ(text_of(respond_to_asset_request({std::string(host_origin), "GET", {}}, store, settings_).body),
              "asset not found: index.html");
    EXPECT_EQ(text_of(respond_to_asset_request({std::string(host_origin) + "/%FFx", "GET", {}}, store, settings_)
                          .body),
              "asset not found: \xEF\xBF\xBDx");
}

TEST_F(AssetServing, RequestsThatCannotBeReadGetA400WithNoBody) {
    const std::string o(host_origin);
    const std::vector<std::tuple<std::string, std::string, HeaderList>> unreadable = {
        {"", "GET", {}},
        {o + "/index.html with space", "GET", {}},
        {o + "/index.html\r\nX: y", "GET", {}},
        {o + "/caf\xC3\xA9.html", "GET", {}},
        {o + "/index.html", "", {}},
        {o + "/index.html", "G ET", {}},
        {o + "/index.html", "GET", {{"", "x"}}},
        {o + "/index.html", "GET", {{"Bad Name", "x"}}},
        {o + "/index.html", "GET", {{"Range", "bytes=0-\r\nInjected: yes"}}},
        {o + "/index.html", "GET", {{"Range", std::string("a\0b", 3)}}},
    };
    for (const auto& [address, method, headers] : unreadable) {
        const AssetResponse response = respond_to_request_text(address, method, headers, store_, settings_);
        EXPECT_EQ(response.status, 400) << address << " " << method;
        EXPECT_EQ(response.reason, "Bad Request");
        EXPECT_TRUE(response.body.empty());
        EXPECT_TRUE(response.headers.empty());
    }
    const AssetResponse fine =
        respond_to_request_text(o + "/development/module1?x=%20", "GET", {{"Range", "bytes=0-\t1"}}, store_, settings_);
    EXPECT_EQ(fine.status, 200);
    EXPECT_EQ(text_of(fine.body), module1_page);
}

}  // namespace
}  // namespace veltanor::testing
