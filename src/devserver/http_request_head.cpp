#include "src/devserver/http_request_head.hpp"

namespace veltanor {

std::string request_address(const HttpRequestHead& head, std::string_view origin) {
    if (head.target.starts_with('/')) {
        return std::string(origin) + head.target;
    }
    return head.target;
}

}  // namespace veltanor
