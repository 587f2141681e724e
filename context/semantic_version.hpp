#pragma once
// Semantic Versioning 2.0.0, strictly: "1.0" and "01.0.0" are errors.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace veltanor {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;     // dot-separated identifiers; empty: none
    std::string build_metadata;  // dot-separated identifiers; empty: none
    bool operator==(const SemanticVersion&) const = default;
};

class InvalidSemanticVersion : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Throws InvalidSemanticVersion, whose what() says what is wrong.
SemanticVersion parse_semantic_version(std::string_view text);

}  // namespace veltanor
