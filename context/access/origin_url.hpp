#pragma once
// The parts of an origin URL that decide whether content is the host's own.

#include <optional>
#include <string>
#include <string_view>

namespace veltanor {

struct OriginParts {
    std::string scheme;            // lower case
    std::string host;              // lower case
    std::optional<unsigned> port;  // explicit, or the scheme's default (http 80, https 443)
    bool operator==(const OriginParts&) const = default;
};

// "scheme://[userinfo@]host[:port][/...]"; nothing for any other form.
std::optional<OriginParts> parse_origin(std::string_view url);

}  // namespace veltanor
