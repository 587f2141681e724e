#pragma once
// Lower case for the ASCII names the shell compares (schemes, hosts, key names).

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace veltanor {

inline std::string ascii_lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

}  // namespace veltanor
