// The application group: what the program is and which shell runs it.
#include "src/shell/groups/command_group.hpp"

#include "context/access/command_groups.hpp"
#include "src/shell/application.hpp"

namespace veltanor {

namespace {
// The shell's own version: it ships with the program.
constexpr const char* shell_version = "1.0.0";
}  // namespace

CommandTable app_group() {
    auto metadata = [](const CommandInvocation& call) -> const PackageMetadata& {
        return call.application.context().package_metadata;
    };
    return {
        {"name", [metadata](const CommandInvocation& call) -> CommandResult { return metadata(call).name; }},
        {"version",
         [metadata](const CommandInvocation& call) -> CommandResult {
             const auto& v = metadata(call).version;
             return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
         }},
        {"identifier",
         [](const CommandInvocation& call) -> CommandResult {
             return call.application.context().configuration.identifier;
         }},
        {std::string(shell_version_command), [](const CommandInvocation&) -> CommandResult { return shell_version; }},
        // The program is installed from a Debian package.
        {"bundle_type", [](const CommandInvocation&) -> CommandResult { return "deb"; }},
        {"supports_multiple_windows", [](const CommandInvocation&) -> CommandResult { return true; }},
        // Application events (such as exit requests) reach no page of this
        // program; a listener is accepted and kept by the page alone.
        {"register_listener", [](const CommandInvocation&) -> CommandResult { return nullptr; }},
        {"remove_listener", [](const CommandInvocation&) -> CommandResult { return nullptr; }},
    };
}

}  // namespace veltanor
