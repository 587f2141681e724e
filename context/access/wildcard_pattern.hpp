#pragma once
// Unix shell-style wildcard patterns ("*", "?", "[...]", "\" escapes) matched
// against a whole label, case-sensitively; "/" and a leading "." are ordinary
// characters. Compiled once; matching never re-reads the pattern text.

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltanor {

class InvalidWildcardPattern : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class WildcardPattern {
public:
    // Throws InvalidWildcardPattern (unclosed "[", trailing "\", empty class).
    explicit WildcardPattern(std::string_view pattern);

    bool matches(std::string_view text) const;
    const std::string& text() const { return text_; }
    bool operator==(const WildcardPattern& other) const { return text_ == other.text_; }

    // One compiled element.
    struct Piece {
        enum class Kind : unsigned char { literal, any_one, any_run, set } kind;
        std::string literal;              // literal: the text; set: single members
        std::vector<std::pair<unsigned char, unsigned char>> ranges;  // set: a-z style ranges
        bool negated = false;             // set: "[!...]" or "[^...]"
        bool operator==(const Piece&) const = default;
    };

private:
    std::string text_;
    std::vector<Piece> pieces_;
    bool literal_ = true;  // no wildcard: a plain comparison
};

}  // namespace veltanor
