/*
 * Builds a request's full address: a target starting with "/" is appended to the origin, and any
 * other target goes to address_under_origin.
 */
#include "src/devserver/http_request_head.hpp"

#include "src/devserver/request_target.hpp"

namespace veltanor {

std::optional<std::string> request_address(const HttpRequestHead& head, std::string_view origin) {
    if (head.target.starts_with('/')) {
        return std::string(origin) + head.target;
    }
    return address_under_origin(head.target, origin);
}

}  // namespace veltanor
