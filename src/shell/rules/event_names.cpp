/*
 * Accepts a name only when it is non-empty and every byte is an ASCII letter, a digit, "-", "/",
 * ":" or "_".
 */
#include "src/shell/rules/event_names.hpp"

#include <algorithm>

namespace veltanor {

bool is_valid_event_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '/' || c == ':' || c == '_';
    });
}

}  // namespace veltanor
