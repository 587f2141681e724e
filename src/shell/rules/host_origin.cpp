/*
 * Builds the start address from the fixed host origin, reduces a URI to its origin, and decides
 * whether a URI is the host's own by asking the call check with the host's local origins.
 */
#include "src/shell/rules/host_origin.hpp"

#include "src/shell/rules/ascii_lower.hpp"

namespace veltanor {

std::string start_address_for(std::string_view application_path) {
    std::string address(host_origin);
    address += '/';
    while (!application_path.empty() && application_path.front() == '/') application_path.remove_prefix(1);
    if (application_path != "index.html") address += application_path;
    return address;
}

std::string origin_of(std::string_view uri) {
    // The scheme ends at the first ":"; only "scheme://authority" has an
    // origin of this form ("blob:veltanor://..." is opaque).
    const auto scheme_end = uri.find(':');
    // URIs with no colon, an empty scheme, or a colon not followed by "//", such as "about:blank",
    // have no origin.
    if (scheme_end == std::string_view::npos || scheme_end == 0 || uri.substr(scheme_end, 3) != "://") return {};
    const auto authority_begin = scheme_end + 3;
    auto authority_end = uri.find_first_of("/?#", authority_begin);
    if (authority_end == std::string_view::npos) authority_end = uri.size();
    std::string_view authority = uri.substr(authority_begin, authority_end - authority_begin);
    // Credentials are no part of an origin.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.empty()) return {};
    return ascii_lower(uri.substr(0, scheme_end)) + "://" + ascii_lower(authority);
}

LocalOrigins host_local_origins() {
    return {
        std::string(host_scheme), std::string(host_name), std::string(host_origin) + '/', {std::string(host_scheme)}};
}

bool is_host_origin(std::string_view uri) {
    // Built on the first call and reused by every later one.
    static const LocalOrigins origins = host_local_origins();
    return std::holds_alternative<LocalContent>(caller_context_for(uri, origins));
}

}  // namespace veltanor
