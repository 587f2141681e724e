#pragma once
// The target of an HTTP/1.1 request line (RFC 9112 section 3.2), apart from
// any connection: which of the four forms it has, whether the method allows
// that form, and whether an absolute one names this server's own origin.

#include <optional>
#include <string>
#include <string_view>

namespace veltanor {

enum class TargetForm {
    origin,     // "/path?query"
    absolute,   // "scheme:...", e.g. "http://127.0.0.1:8765/path"
    authority,  // "host:port", CONNECT's
    asterisk,   // "*", OPTIONS' for the whole server
    malformed,
};

// "host:port" is taken as the authority form, though it reads as a URI with
// the scheme "host" too. An "http" or "https" URI with no host, or with user
// information before it (a way to disguise the host), is malformed.
TargetForm request_target_form(std::string_view target);

// The authority form is CONNECT's only, and CONNECT takes no other; the
// asterisk form is OPTIONS' only.
bool target_fits_method(TargetForm form, std::string_view method);

// For an absolute-form `target` that names `origin` ("http://host:port"),
// the address of the same resource written with `origin` itself: its scheme
// and host are matched without regard to case, and a missing port is the
// scheme's default. Nothing for a target that names any other origin.
std::optional<std::string> address_under_origin(std::string_view target, std::string_view origin);

}  // namespace veltanor
