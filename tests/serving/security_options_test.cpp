// The configuration's extra headers and content policy, which this program
// leaves unset: built here so that both paths are exercised.
#include <gtest/gtest.h>

#include <regex>

#include "src/serving/asset_response.hpp"
#include "src/serving/extra_headers.hpp"
#include "tests/serving/serving_fixture.hpp"

namespace veltanor::testing {
namespace {

// Each test gets its own site-like store and an empty SecurityOptions, which it may fill before
// calling get. get sends a GET with no headers for host_origin plus the path. site_ is declared
// before store_, so by member order the store is made from a site that is already built.
class SecurityOptionsServing : public ::testing::Test {
protected:
    AssetResponse get(const std::string& path) const {
        const ServingSettings settings{host_origin, &security_};
        return respond_to_asset_request({std::string(host_origin) + path, "GET", {}}, store_, settings);
    }
    FixtureSite site_{site_like_files()};
    EmbeddedAssetStore store_ = site_.store();
    SecurityOptions security_;
};

TEST_F(SecurityOptionsServing, NothingConfiguredAddsNothing) {
    const AssetResponse response = get("/development/index.html");
    // With no options, the response has two headers and an untouched body: no extra header, policy
    // or nonce is added.
    EXPECT_EQ(response.headers.size(), 2u);
    EXPECT_EQ(header(response, "Content-Security-Policy"), "<absent>");
    EXPECT_EQ(text_of(response.body), landing_page);
}

TEST(ExtraHeaderValue, TextListAndMapForms) {
    EXPECT_EQ(header_value_text(HeaderValue{std::string("same-origin")}), "same-origin");
    // A list is joined with ", " and an empty list gives an empty string. A map gives each entry
    // as its name, a space and its value, with entries joined by "; ".
    EXPECT_EQ(header_value_text(HeaderValue{std::vector<std::string>{"a", "b"}}), "a, b");
    EXPECT_EQ(header_value_text(HeaderValue{std::vector<std::string>{}}), "");
    SeededHashMap<std::string, std::string> map;
    map.emplace("camera", "()");
    map.emplace("microphone", "(self)");
    EXPECT_EQ(header_value_text(HeaderValue{map}), "camera (); microphone (self)");
}

// The slots are filled out of order, yet the headers come in slot order, after
// Access-Control-Allow-Origin and before Content-Type. Slot 12 takes its name from
// extra_header_names.
TEST_F(SecurityOptionsServing, ExtraHeadersGoOnEveryResponseInSlotOrder) {
    ExtraHeaders extra;
    extra.values[12] = std::string("custom");
    extra.values[0] = std::string("true");
    extra.values[2] = std::vector<std::string>{"GET", "POST"};
    security_.extra_headers = extra;

    const HeaderList expected = {{"Access-Control-Allow-Origin", "veltanor://veltanor.localhost"},
                                 {"Access-Control-Allow-Credentials", "true"},
                                 {"Access-Control-Allow-Methods", "GET, POST"},
                                 {std::string(extra_header_names[12]), "custom"},
                                 {"Content-Type", "audio/mpeg"}};
    EXPECT_EQ(get("/development/audio/sounds/score-bell.mp3").headers, expected);

    // Also on the 500 answer.
    const FixtureSite empty({});
    // An empty store has no root page, so the bare origin is answered with a 500, and that
    // response still carries the extra headers.
    const EmbeddedAssetStore store = empty.store();
    const ServingSettings settings{host_origin, &security_};
    const AssetResponse failed = respond_to_asset_request({std::string(host_origin), "GET", {}}, store, settings);
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(header(failed, "Access-Control-Allow-Methods"), "GET, POST");
}

// A string policy gains a fresh 32-hex-digit nonce in script-src, after 'self' and followed by a
// hash. It also gains a style-src with a second, different nonce at the end. Other directives such
// as img-src stay in place.
TEST_F(SecurityOptionsServing, APolicyGoesOnPagesWithNoncesAndTheStoresHashes) {
    security_.content_policy = std::string("default-src 'self'; script-src 'self'; img-src 'self' data:");
    const AssetResponse page = get("/development/index.html");
    const std::string policy = header(page, "Content-Security-Policy");
    const std::string body = text_of(page.body);

    std::smatch script_nonce;
    ASSERT_TRUE(std::regex_search(policy, script_nonce, std::regex("script-src 'self' 'nonce-([0-9a-f]{32})' ")))
        << policy;
    std::smatch style_nonce;
    ASSERT_TRUE(std::regex_search(policy, style_nonce, std::regex("; style-src 'nonce-([0-9a-f]{32})'$"))) << policy;
    EXPECT_NE(script_nonce[1].str(), style_nonce[1].str());
    // The one ".js" file's hash, after the nonce.
    EXPECT_NE(policy.find("'sha256-"), std::string::npos);
    EXPECT_TRUE(policy.starts_with("default-src 'self'; script-src 'self' 'nonce-")) << policy;
    EXPECT_NE(policy.find("; img-src 'self' data:; "), std::string::npos) << policy;
    // The page's script element carries the nonce.
    EXPECT_NE(body.find("<script nonce=\"" + script_nonce[1].str() + "\" src=\"js/audio.js\">"), std::string::npos)
        << body;

    // Nonces are fresh for every response.
    EXPECT_NE(header(get("/development/index.html"), "Content-Security-Policy"), policy);
    // Only pages carry the policy.
    EXPECT_EQ(header(get("/development/js/audio.js"), "Content-Security-Policy"), "<absent>");
    // The flag opens like an HTML comment but is typed as an image by its extension, so it gets no
    // policy.
    EXPECT_EQ(header(get("/development/images/flags/en.svg"), "Content-Security-Policy"), "<absent>");
    // A page reached by a fallback carries it too.
    EXPECT_NE(header(get("/geo-country"), "Content-Security-Policy"), "<absent>");
}

// When keep_policy_directives is true, the policy is kept as given, with no nonce, and the body is
// untouched. A list keeps only the directives it names, yet style-src still gets a nonce added.
// When it is false, the nonce is added to script-src after the configured sources.
TEST_F(SecurityOptionsServing, KeptDirectivesStayAsConfigured) {
    SeededHashMap<std::string, PolicySources> directives;
    directives.emplace("default-src", std::string("'self'"));
    directives.emplace("script-src", std::vector<std::string>{"'self'", "'unsafe-inline'"});
    security_.content_policy = directives;

    security_.keep_policy_directives = true;
    AssetResponse page = get("/development/index.html");
    EXPECT_EQ(header(page, "Content-Security-Policy"), "default-src 'self'; script-src 'self' 'unsafe-inline'");
    EXPECT_EQ(text_of(page.body), landing_page);

    security_.keep_policy_directives = std::vector<std::string>{"script-src"};
    page = get("/development/index.html");
    const std::string policy = header(page, "Content-Security-Policy");
    EXPECT_TRUE(std::regex_match(policy, std::regex("default-src 'self'; script-src 'self' 'unsafe-inline'; "
                                                    "style-src 'nonce-[0-9a-f]{32}'")))
        << policy;
    EXPECT_EQ(text_of(page.body), landing_page);  // no style element to mark, scripts kept

    security_.keep_policy_directives = false;
    const std::string added = header(get("/development/index.html"), "Content-Security-Policy");
    EXPECT_TRUE(added.starts_with("default-src 'self'; script-src 'self' 'unsafe-inline' 'nonce-")) << added;
}

}  // namespace
}  // namespace veltanor::testing
