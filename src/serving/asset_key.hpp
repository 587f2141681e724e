#pragma once

#include <string>
#include <string_view>

namespace veltanor {

// The store key for a site path: split at "/" and "\", drop empty and "."
// parts (".." stays as it is), then "/" + the parts joined by "/".
std::string asset_key_for(std::string_view path);

}  // namespace veltanor
