/*
 * The set-up hook, which leaves the application as it is and reports no error.
 */
#include "src/host/on_setup.hpp"

namespace veltanor {

std::optional<SetupError> on_setup(Application&) { return std::nullopt; }

}  // namespace veltanor
