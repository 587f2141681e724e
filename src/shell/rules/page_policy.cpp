#include "src/shell/rules/page_policy.hpp"

#include "src/shell/rules/ascii_lower.hpp"
#include "src/shell/rules/host_origin.hpp"

#include <array>
#include <string>

namespace veltanor {

FollowedLink followed_link(std::string_view uri) {
    if (is_host_origin(uri)) return FollowedLink::stays;
    const auto scheme_end = uri.find(':');
    if (scheme_end == std::string_view::npos) return FollowedLink::refused;
    const std::string scheme = ascii_lower(uri.substr(0, scheme_end));
    constexpr std::array<std::string_view, 4> in_page = {"about", "blob", "data", "javascript"};
    for (const auto form : in_page)
        if (scheme == form) return FollowedLink::stays;
    // Only the desktop's web browser takes an address: the handlers of other
    // schemes (remote shells, file shares, mail) are no place a page sends
    // the learner.
    if ((scheme == "http" || scheme == "https") && !origin_of(uri).empty()) return FollowedLink::leaves;
    return FollowedLink::refused;
}

bool grants_media_request(std::string_view page_uri, const MediaRequest& request) {
    return request.audio && !request.video && !request.display && is_host_origin(page_uri);
}

}  // namespace veltanor
