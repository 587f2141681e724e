/*
 * Keeps named command groups with the command texts each implements, plus a separate set of
 * application commands, and answers membership questions about both; lookups take string_view
 * directly because the containers use the transparent std::less<>.
 */
#include "context/access/command_groups.hpp"

namespace veltanor {

void CommandGroupRegistry::register_group(std::string name, std::set<std::string, std::less<>> commands) {
    groups_.insert_or_assign(std::move(name), std::move(commands));
}

void CommandGroupRegistry::register_application_command(std::string name) {
    application_commands_.insert(std::move(name));
}

bool CommandGroupRegistry::has_group(std::string_view name) const { return groups_.find(name) != groups_.end(); }

bool CommandGroupRegistry::group_implements(std::string_view group, std::string_view command) const {
    auto found = groups_.find(group);
    // An unregistered group yields false, so it implements no command.
    return found != groups_.end() && found->second.find(command) != found->second.end();
}

bool CommandGroupRegistry::has_application_command(std::string_view name) const {
    return application_commands_.find(name) != application_commands_.end();
}

}  // namespace veltanor
