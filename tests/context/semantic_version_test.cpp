/*
 * Checks parse_semantic_version against texts that must split into major, minor, patch,
 * pre-release and build parts, texts that must throw InvalidSemanticVersion, and the wording of
 * one error message. The cases set the bounds: leading zeros are refused in the numbers and in
 * numeric pre-release identifiers but allowed in build metadata. The largest 64-bit value parses,
 * and one more than it does not.
 */
#include <gtest/gtest.h>

#include "context/semantic_version.hpp"

namespace veltanor {
namespace {

TEST(SemanticVersion, ValidTexts) {
    struct Case {
        const char* text;
        SemanticVersion expected;
    };
    const Case cases[] = {
        {"1.0.0", {1, 0, 0, "", ""}},
        {"0.0.0", {0, 0, 0, "", ""}},
        {"10.20.30", {10, 20, 30, "", ""}},
        {"1.0.0-alpha", {1, 0, 0, "alpha", ""}},
        {"1.0.0-alpha.1", {1, 0, 0, "alpha.1", ""}},
        {"1.0.0-0.3.7", {1, 0, 0, "0.3.7", ""}},
        {"1.0.0-x-y-z.--", {1, 0, 0, "x-y-z.--", ""}},
        {"1.0.0+20130313144700", {1, 0, 0, "", "20130313144700"}},
        {"1.0.0-beta+exp.sha.5114f85", {1, 0, 0, "beta", "exp.sha.5114f85"}},
        {"1.0.0+001", {1, 0, 0, "", "001"}},  // leading zeros are fine in build metadata
        {"18446744073709551615.0.0", {18446744073709551615ULL, 0, 0, "", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_semantic_version(c.text), c.expected) << c.text;
}

TEST(SemanticVersion, InvalidTexts) {
    const char* cases[] = {
        "1.0", "1", "", "01.0.0", "1.01.0", "1.0.01", "1.0.0.0", "1..0", ".1.0.0", "1.0.0-", "1.0.0+",
        "1.0.0-01", "1.0.0-alpha..1", "1.0.0-al@pha", "1.0.0+bu_ild", "v1.0.0", " 1.0.0", "1.0.0 ", "-1.0.0",
        "1.0.0-+meta", "18446744073709551616.0.0", "1.x.0",
    };
    // Each text must throw exactly InvalidSemanticVersion; returning a value or throwing any other
    // type fails the test.
    for (const char* text : cases) EXPECT_THROW(parse_semantic_version(text), InvalidSemanticVersion) << text;
}

TEST(SemanticVersion, ErrorSaysWhat) {
    try {
        parse_semantic_version("01.0.0");
        FAIL();
    } catch (const InvalidSemanticVersion& error) {
        // The message quotes the input and names the part that failed.
        EXPECT_STREQ(error.what(), "invalid semantic version \"01.0.0\": major version has a leading zero");
    }
}

}  // namespace
}  // namespace veltanor
