#pragma once
// The shell's built-in command groups at work: their names and commands are
// the tables of src/shell/rules/command_tables.hpp, their handlers the groups'
// own (src/shell/groups).

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "src/shell/groups/command_group.hpp"
#include "src/shell/rules/command_tables.hpp"

namespace veltanor {

// Hands a group its settings when it is registered (JSON null when the
// configuration names none); the groups of this shell take no settings.
void initialise_command_group(std::string_view group, const nlohmann::json& settings);

// Each group's handlers by command, as the groups build them.
const std::map<std::string, CommandTable, std::less<>>& group_tables();

// Runs a command that the call check handed to its group.
CommandResult run_group_command(std::string_view group, std::string_view command, const CommandInvocation& call);

}  // namespace veltanor
