/*
 * Parses a version text strictly. It splits off build metadata at the first '+', then a
 * pre-release at the first '-' of what remains, and then requires exactly three dot-separated
 * numbers. Every failure goes through reject, which throws InvalidSemanticVersion quoting the
 * whole input and the reason.
 */
#include "context/semantic_version.hpp"

#include <limits>
#include <string>

namespace veltanor {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

[[noreturn]] void reject(std::string_view text, std::string_view why) {
    throw InvalidSemanticVersion("invalid semantic version \"" + std::string(text) + "\": " + std::string(why));
}

std::uint64_t parse_number(std::string_view text, std::string_view part, std::string_view name) {
    if (part.empty()) reject(text, std::string(name) + " version is missing");
    // A single 0 is allowed but 00 or 01 is not; this test runs before the digit test, so 0x
    // reports a leading zero.
    if (part.size() > 1 && part[0] == '0') reject(text, std::string(name) + " version has a leading zero");
    std::uint64_t value = 0;
    for (char c : part) {
        if (!is_digit(c)) reject(text, std::string(name) + " version is not a number");
        auto digit = static_cast<std::uint64_t>(c - '0');
        // Rejects before value * 10 + digit would pass the 64-bit maximum: 18446744073709551615
        // parses, one more does not.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            reject(text, std::string(name) + " version is too large");
        value = value * 10 + digit;
    }
    return value;
}

// Dot-separated, non-empty identifiers of [0-9A-Za-z-]; in a pre-release a
// numeric identifier has no leading zero.
void check_identifiers(std::string_view text, std::string_view identifiers, bool pre_release) {
    std::string_view what = pre_release ? "pre-release" : "build metadata";
    std::size_t start = 0;
    while (true) {
        std::size_t end = identifiers.find('.', start);
        // With no further dot the count is npos, which takes the rest; an empty part, as from
        // 1.0.0+ or 1.0.0-a..b, is rejected next.
        std::string_view identifier = identifiers.substr(start, end == std::string_view::npos ? end : end - start);
        if (identifier.empty()) reject(text, std::string("empty ") + std::string(what) + " identifier");
        bool numeric = true;
        for (char c : identifier) {
            if (!is_identifier_char(c)) reject(text, std::string("invalid character in ") + std::string(what));
            numeric = numeric && is_digit(c);
        }
        // Build metadata may keep leading zeros, so 1.0.0+001 passes while 1.0.0-001 fails.
        if (pre_release && numeric && identifier.size() > 1 && identifier[0] == '0')
            reject(text, "numeric pre-release identifier has a leading zero");
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

}  // namespace

SemanticVersion parse_semantic_version(std::string_view text) {
    std::string_view rest = text;
    SemanticVersion version;

    // Metadata is split off first because it may itself contain '-': in 1.2.3-rc-1+b-5 the
    // metadata is b-5, the pre-release rc-1 and the core 1.2.3.
    std::size_t plus = rest.find('+');
    if (plus != std::string_view::npos) {
        version.build_metadata = std::string(rest.substr(plus + 1));
        check_identifiers(text, version.build_metadata, false);
        rest = rest.substr(0, plus);
    }
    std::size_t dash = rest.find('-');
    if (dash != std::string_view::npos) {
        version.pre_release = std::string(rest.substr(dash + 1));
        check_identifiers(text, version.pre_release, true);
        rest = rest.substr(0, dash);
    }

    std::size_t first_dot = rest.find('.');
    if (first_dot == std::string_view::npos) reject(text, "expected major.minor.patch");
    std::size_t second_dot = rest.find('.', first_dot + 1);
    if (second_dot == std::string_view::npos) reject(text, "expected major.minor.patch");
    // A third dot means four or more parts, as in 1.2.3.4.
    if (rest.find('.', second_dot + 1) != std::string_view::npos) reject(text, "expected major.minor.patch");
    version.major = parse_number(text, rest.substr(0, first_dot), "major");
    version.minor = parse_number(text, rest.substr(first_dot + 1, second_dot - first_dot - 1), "minor");
    version.patch = parse_number(text, rest.substr(second_dot + 1), "patch");
    return version;
}

}  // namespace veltanor
