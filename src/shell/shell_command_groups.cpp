#include "src/shell/shell_command_groups.hpp"

namespace veltanor {

void initialise_command_group(std::string_view, const nlohmann::json&) {}

std::set<std::string, std::less<>> implemented_commands(std::string_view) { return {}; }

}  // namespace veltanor
