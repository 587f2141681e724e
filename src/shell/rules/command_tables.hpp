#pragma once
// The shell's built-in command groups as the call check sees them: each
// group's name, in the order the application registers them, and the
// commands it implements on this platform. The handlers behind the names are
// the GTK side's (src/shell/groups); tests/shell keeps the two in step.

#include <array>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace veltanor {

// Registered first, in this order; the channel group comes after them.
inline constexpr std::array<std::string_view, 8> leading_command_groups = {
    "path", "event", "window", "webview", "app", "resources", "image", "menu"};

struct CommandGroupTable {
    std::string_view name;
    std::span<const std::string_view> commands;
};

// The nine groups in registration order: the leading eight, then the channel group.
std::span<const CommandGroupTable> shell_command_tables();

// The commands a group implements on this platform; none for a group the
// shell does not have.
std::set<std::string, std::less<>> implemented_commands(std::string_view group);

}  // namespace veltanor
