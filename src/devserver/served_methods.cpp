#include "src/devserver/served_methods.hpp"

#include <algorithm>
#include <array>

namespace veltanor {

std::optional<AssetResponse> unserved_method_refusal(std::string_view method) {
    if (method == "GET" || method == "HEAD") {
        return std::nullopt;
    }
    // RFC 9110's methods and PATCH (RFC 5789): known, but not for these files.
    static constexpr std::array<std::string_view, 7> known = {"POST",    "PUT",   "DELETE", "CONNECT",
                                                              "OPTIONS", "TRACE", "PATCH"};
    if (std::find(known.begin(), known.end(), method) != known.end()) {
        return AssetResponse{405, "Method Not Allowed", {{"Allow", "GET, HEAD"}}, {}};
    }
    return AssetResponse{501, "Not Implemented", {}, {}};
}

}  // namespace veltanor
