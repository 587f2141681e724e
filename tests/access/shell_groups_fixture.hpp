#pragma once
// The nine command groups the host registers, as the call check sees them:
// the shell's own tables of group names and commands.

#include <string>

#include "context/access/command_groups.hpp"
#include "src/shell/rules/command_tables.hpp"

namespace veltanor::testing {

inline CommandGroupRegistry shell_groups() {
    CommandGroupRegistry registry;
    for (const auto& table : shell_command_tables())
        registry.register_group(std::string(table.name), implemented_commands(table.name));
    return registry;
}

}  // namespace veltanor::testing
