#pragma once
#include <optional>

#include "src/shell/application.hpp"

namespace veltanor {

// The application's set-up hook: does nothing and reports success.
std::optional<SetupError> on_setup(Application& application);

}  // namespace veltanor
