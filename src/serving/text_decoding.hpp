#pragma once
// The two text steps of resolving a request path.

#include <string>
#include <string_view>

namespace veltanor {

// Each "%" followed by two hexadecimal digits becomes that byte; any other
// "%" stays, and "+" stays "+". Runs once: "%2520" gives "%20".
std::string percent_decode(std::string_view text);

// `bytes` read as UTF-8, each invalid sequence (a maximal ill-formed subpart)
// replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);

}  // namespace veltanor
