#pragma once

#include <string>
#include <string_view>

#include "context/semantic_version.hpp"

namespace veltanor {

struct PackageMetadata {
    std::string name;
    SemanticVersion version;
    std::string_view authors;       // constant data
    std::string_view description;   // constant data
    std::string_view package_name;  // constant data
    bool operator==(const PackageMetadata&) const = default;
};

}  // namespace veltanor
