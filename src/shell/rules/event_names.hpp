#pragma once
// The names a page may listen to and emit events under.

#include <string_view>

namespace veltanor {

// Event names: letters, digits, "-", "/", ":" and "_", at least one.
bool is_valid_event_name(std::string_view name);

}  // namespace veltanor
