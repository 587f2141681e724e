#pragma once
// The command groups the shell registers and the commands each implements: an
// input of the call check, filled by the host when it builds the application.

#include <set>
#include <string>
#include <string_view>

#include "context/access/permission_manifest.hpp"

namespace veltanor {

// The channel group carries data back to pages; its fetch command is never
// refused by the access tables.
inline constexpr std::string_view channel_group_name = "channel";
inline constexpr std::string_view channel_fetch_command = "plugin:channel|fetch";

// The application group's command that reports the shell's own version.
inline constexpr std::string_view shell_version_command = "veltanor_shell_version";

class CommandGroupRegistry {
public:
    // Registering a name again replaces that group's commands.
    void register_group(std::string name, std::set<std::string, std::less<>> commands);
    // The application's own commands (texts without "plugin:"); none here.
    void register_application_command(std::string name);

    bool has_group(std::string_view name) const;
    bool group_implements(std::string_view group, std::string_view command) const;
    bool has_application_command(std::string_view name) const;

private:
    TextKeyedMap<std::set<std::string, std::less<>>> groups_;
    std::set<std::string, std::less<>> application_commands_;
};

}  // namespace veltanor
