#pragma once

#include <string_view>

namespace veltanor {

// Whether `value` is a valid "Host" field value (RFC 9110 section 7.2): a
// host (a registered name of unreserved characters, "%" escapes and
// sub-delimiters; an IPv4 address; or an IPv6 or future address in "[ ]"),
// then optionally ":" and decimal digits. An empty value is valid: a client
// sends one when the target has no authority.
bool is_valid_host_field(std::string_view value);

}  // namespace veltanor
