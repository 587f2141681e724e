#include "src/shell/rules/page_policy.hpp"

#include "src/shell/rules/host_origin.hpp"

namespace veltanor {

bool opens_outside(std::string_view uri) {
    const auto origin = origin_of(uri);
    return !origin.empty() && origin != host_origin;
}

bool grants_media_request(std::string_view page_uri, const MediaRequest& request) {
    return request.audio && !request.video && !request.display && is_host_origin(page_uri);
}

}  // namespace veltanor
