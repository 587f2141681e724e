#pragma once
// The shell's built-in command groups, registered in this order when the
// application is built: the eight below, then the channel group.

#include <array>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "src/shell/groups/command_group.hpp"

namespace veltanor {

inline constexpr std::array<std::string_view, 8> leading_command_groups = {
    "path", "event", "window", "webview", "app", "resources", "image", "menu"};

// Hands a group its settings when it is registered (JSON null when the
// configuration names none); the groups of this shell take no settings.
void initialise_command_group(std::string_view group, const nlohmann::json& settings);

// The commands a group implements on this platform.
std::set<std::string, std::less<>> implemented_commands(std::string_view group);

// Runs a command that the call check handed to its group.
CommandResult run_group_command(std::string_view group, std::string_view command, const CommandInvocation& call);

}  // namespace veltanor
