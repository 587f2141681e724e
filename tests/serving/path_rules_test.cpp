/*
 * Checks the path helpers against tables of input and expected output. Each test loops over its
 * pairs and names the input on failure. The helpers covered are store keys made from paths,
 * percent decoding, repair of invalid UTF-8, and taking the path out of a full request address.
 */
#include <gtest/gtest.h>

#include "src/serving/asset_key.hpp"
#include "src/serving/asset_response.hpp"
#include "src/serving/text_decoding.hpp"

namespace veltanor {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(AssetKey, SplitsAtBothSeparatorsAndDropsEmptyAndDotParts) {
    // Both "/" and "\" split, and empty and "." parts are dropped before the rest is joined under
    // one leading "/". ".." stays as a literal part, so "development/../index.html" keeps it and
    // is not resolved.
    const Pairs cases = {
        {"index.html", "/index.html"},
        {"development/js/module1.js", "/development/js/module1.js"},
        {"/development//js/./module1.js", "/development/js/module1.js"},
        {"development\\js\\module1.js", "/development/js/module1.js"},
        {"./development/", "/development"},
        {"development/../index.html", "/development/../index.html"},
        {"..", "/.."},
        {"", "/"},
        {"/", "/"},
        {"./\\.//", "/"},
        {"please-type-the word.mp3", "/please-type-the word.mp3"},
        {"a/.b/..c", "/a/.b/..c"},
    };
    for (const auto& [path, key] : cases) {
        EXPECT_EQ(asset_key_for(path), key) << path;
    }
}

TEST(PercentDecoding, DecodesEachValidEscapeOnceAndKeepsTheRest) {
    // Decoding takes one pass. "%2520" gives "%20" and is not decoded again. In "%%41" the first
    // "%" stays because "%4" is not two hex digits, and the rest decodes to "A".
    const Pairs cases = {
        {"please-type-the%20word.mp3", "please-type-the word.mp3"},
        {"%2520", "%20"},
        {"a+b", "a+b"},
        {"%", "%"},
        {"%2", "%2"},
        {"%zz%41", "%zzA"},
        {"%%41", "%A"},
        {"%4a%4A", "JJ"},
        {"x%2Fy", "x/y"},
        {"%00", std::string("\0", 1)},
        {"%C3%A9", "\xC3\xA9"},
        {"end%4", "end%4"},
    };
    for (const auto& [encoded, decoded] : cases) {
        EXPECT_EQ(percent_decode(encoded), decoded) << encoded;
    }
}

TEST(Utf8Repair, ReplacesEachMaximalInvalidSubpartWithOneReplacementCharacter) {
    const std::string r = "\xEF\xBF\xBD";
    // Each maximal invalid subpart becomes one replacement. F0 9F 98 is a valid start cut short,
    // so it takes one replacement. C0 can start no sequence, and ED A0 and F4 90 leave the valid
    // range at the second byte, so those bytes are replaced one by one.
    const Pairs cases = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xFF", r},
        {"a\x80" "b", "a" + r + "b"},
        {"\xC3", r},                               // truncated at the end
        {"\xE2\x82", r},                           // one subpart, one replacement
        {"\xE2\x82" "A", r + "A"},
        {"\xC0\xAF", r + r},                       // overlong: each byte on its own
        {"\xED\xA0\x80", r + r + r},               // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},       // beyond U+10FFFF
        {"\xF0\x9F\x98", r},
        {"\xF0\x9F\x98\xF0\x9F\x98\x80", r + "\xF0\x9F\x98\x80"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(valid_utf8(bytes), text);
    }
}

TEST(RequestPath, CutsQueryAndFragmentAndStripsTheOrigin) {
    const std::string o = "veltanor://veltanor.localhost";
    // An address that does not begin with the origin gives "". So does "x/index.html" right after
    // the origin, so a bare text prefix is not enough.
    const Pairs cases = {
        {o + "/development/index.html?x#y", "/development/index.html"},
        {o + "/a#b?c", "/a"},
        {o, ""},
        {o + "/", "/"},
        {o + "?x", ""},
        {o + "#/index.html", ""},
        {o + "x/index.html", ""},
        {"https://veltanor.localhost/index.html", ""},
        {"/index.html", ""},
    };
    for (const auto& [address, path] : cases) {
        EXPECT_EQ(request_path_of(address, o), path) << address;
    }
}

}  // namespace
}  // namespace veltanor
