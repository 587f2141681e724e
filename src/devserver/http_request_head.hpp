#pragma once
// The head of one HTTP/1.x request as the serving rules take it.

#include <optional>
#include <string>
#include <string_view>

#include "src/serving/asset_response.hpp"

namespace veltanor {

struct HttpRequestHead {
    std::string method;
    std::string target;  // as sent: "/index.html?x" or an absolute address
    HeaderList headers;  // in the order sent, values without surrounding blanks
};

// The address a request stands for under `origin`: an origin-form target
// joined to it, an absolute one that names it written with it. Nothing for a
// target that names another origin, or none.
std::optional<std::string> request_address(const HttpRequestHead& head, std::string_view origin);

}  // namespace veltanor
