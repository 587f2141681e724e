/*
 * Dispatches a page's command by group name, then by command name, to a handler in tables built on
 * first use; unknown names come back as CommandFailure results.
 */
#include "src/shell/shell_command_groups.hpp"

namespace veltanor {

// The groups' tables, built once.
const std::map<std::string, CommandTable, std::less<>>& group_tables() {
    // A function-local static is built once, on the first call; std::less<> lets lookups take a
    // string_view without making a string.
    static const std::map<std::string, CommandTable, std::less<>> tables = {
        {"path", path_group()},         {"event", event_group()}, {"window", window_group()},
        {"webview", webview_group()},   {"app", app_group()},     {"resources", resources_group()},
        {"image", image_group()},       {"menu", menu_group()},             {"channel", channel_group()},
    };
    return tables;
}

void initialise_command_group(std::string_view, const nlohmann::json&) {}

CommandResult run_group_command(std::string_view group, std::string_view command, const CommandInvocation& call) {
    const auto table = group_tables().find(group);
    // An unknown group is reported before the command is looked at.
    if (table == group_tables().end()) return CommandFailure{"plugin " + std::string(group) + " not found"};
    const auto handler = table->second.find(command);
    if (handler == table->second.end()) return CommandFailure{"Command " + std::string(command) + " not found"};
    return handler->second(call);
}

}  // namespace veltanor
