#pragma once
// The host's own origin: the web view reaches the embedded site as
// "<scheme>://<host>/", and pages recognise the host by that host name.

#include <string>
#include <string_view>

#include "context/access/call_check.hpp"

namespace veltanor {

inline constexpr std::string_view host_scheme = "veltanor";
inline constexpr std::string_view host_name = "veltanor.localhost";
inline constexpr std::string_view host_origin = "veltanor://veltanor.localhost";

// The address the web view opens for a window's application path: the bare
// origin for "index.html" (the serving answers it with the root page), the
// origin joined with the path otherwise.
std::string start_address_for(std::string_view application_path);

// What the call check counts as the host's own content: this origin, which
// is also the start address's.
LocalOrigins host_local_origins();

// True when `uri` belongs to the host's own origin (scheme and host compared
// without regard to case, no port, any path): the call check's rule for a
// local caller, so a page the bridge serves is the page the rest of the
// shell trusts.
bool is_host_origin(std::string_view uri);

// The origin ("scheme://host[:port]") of an absolute URI, or empty when it has
// none (about:, data:, blob: and other opaque addresses).
std::string origin_of(std::string_view uri);

}  // namespace veltanor
