/*
 * Tests WildcardPattern, which compiles a pattern text once and then matches whole labels against
 * it. A text that does not compile throws InvalidWildcardPattern, and under expect_success that
 * error becomes an exit with code 101 and a message naming the pattern and what is wrong with it.
 */
#include <gtest/gtest.h>

#include "context/access/wildcard_pattern.hpp"
#include "runtime/fatal_error.hpp"

namespace veltanor {
namespace {

// A match covers the whole label and is case-sensitive. "*" takes any run, even "/" or a leading
// dot, and "?" exactly one character. Brackets hold a set, with "!" or "^" for negation and "a-c"
// for a range. "]" first and "-" last are literal, and a backslash makes the next character
// literal. The empty pattern matches only the empty label.
TEST(WildcardPattern, MatchesTheWholeLabel) {
    struct Case {
        const char* pattern;
        const char* label;
        bool matches;
    };
    const Case cases[] = {
        {"main", "main", true},      {"main", "Main", false},      {"main", "MAIN", false},
        {"main", "main2", false},    {"main", "xmain", false},     {"main", "mai", false},
        {"main", "", false},         {"", "", true},               {"*", "", true},
        {"*", "anything/at/all", true}, {"*", ".hidden", true},    {"m*", "main", true},
        {"*n", "main", true},        {"m*n", "mn", true},          {"m*n", "main", true},
        {"m*n", "mainx", false},     {"a*b*c", "aXbYc", true},     {"a*b*c", "aXbY", false},
        {"ma?n", "main", true},      {"ma?n", "man", false},       {"?", "/", true},
        {"w/*", "w/x/y", true},      {"[mn]ain", "nain", true},    {"[!m]ain", "main", false},
        {"[^m]ain", "rain", true},   {"[a-c]x", "bx", true},       {"[a-c]x", "dx", false},
        {"[]]", "]", true},          {"[a-]", "-", true},          {"\\*", "*", true},
        {"\\*", "a", false},         {"m\\ain", "main", true},     {"*.*", ".", true},
        {"**a", "ba", true},         {"*aab", "aaaab", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WildcardPattern(c.pattern).matches(c.label), c.matches)
            << "\"" << c.pattern << "\" against \"" << c.label << "\"";
}

TEST(WildcardPattern, PatternsThatDoNotCompile) {
    // An unclosed bracket, a trailing backslash, a reversed range "z-a" and an escape inside an
    // unclosed bracket all fail to compile.
    for (const char* pattern : {"[abc", "[", "main\\", "[!", "[z-a]", "[\\"})
        EXPECT_THROW(WildcardPattern{pattern}, InvalidWildcardPattern) << pattern;
}

// Building the access list compiles each window pattern this way: one that
// does not compile ends the start-up.
TEST(WildcardPatternDeathTest, UncompilablePatternIsFatal) {
    // Expected stderr is a regular expression, so the pattern's "[" is escaped there.
    EXPECT_EXIT(expect_success<InvalidWildcardPattern>([] { return WildcardPattern("[main"); }),
                ::testing::ExitedWithCode(101),
                "a result expected to be a success was an error: invalid wildcard pattern \"\\[main\": "
                "\"\\[\" is not closed");
}

}  // namespace
}  // namespace veltanor
