#pragma once
// The head of one HTTP/1.x request as the serving rules take it.

#include <string>
#include <string_view>

#include "src/serving/asset_response.hpp"

namespace veltanor {

struct HttpRequestHead {
    std::string method;
    std::string target;  // as sent: "/index.html?x" or an absolute address
    HeaderList headers;  // in the order sent, values without surrounding blanks
};

// The address a request stands for: an origin-form target joined to `origin`,
// any other form as it was sent.
std::string request_address(const HttpRequestHead& head, std::string_view origin);

}  // namespace veltanor
