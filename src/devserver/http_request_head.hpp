#pragma once
// The head of one HTTP/1.x request, read from the bytes before the blank line.

#include <optional>
#include <string>
#include <string_view>

#include "src/serving/asset_response.hpp"

namespace veltanor {

struct HttpRequestHead {
    std::string method;
    std::string target;   // as sent: "/index.html?x" or an absolute address
    int minor_version;    // HTTP/1.0 or HTTP/1.1
    HeaderList headers;   // values without surrounding blanks

    // The value of the first header called `name` (any case), if any.
    std::optional<std::string_view> header(std::string_view name) const;
    // HTTP/1.1 keeps the connection unless told "close"; HTTP/1.0 closes unless told "keep-alive".
    bool keeps_connection() const;
};

// `head` is everything before the blank line that ends the head. Nothing when
// it is not a well-formed request line followed by "name: value" lines.
std::optional<HttpRequestHead> parse_request_head(std::string_view head);

// The address a request stands for: an origin-form target joined to `origin`,
// any other form as it was sent.
std::string request_address(const HttpRequestHead& head, std::string_view origin);

}  // namespace veltanor
