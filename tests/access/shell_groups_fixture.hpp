#pragma once
// The nine command groups the host registers, as the call check sees them:
// each implements its manifest's commands except a few it leaves out; the
// channel group implements fetch. No "tray" and no "log" group.

#include <set>
#include <string>

#include "context/access/command_groups.hpp"
#include "context/access/permission_manifest.hpp"

namespace veltanor::testing {

inline CommandGroupRegistry shell_groups() {
    const ManifestMap manifests = builtin_manifests();
    const std::set<std::string> not_implemented = {"window|activity_name", "window|scene_identifier",
                                                   "webview|internal_toggle_devtools"};
    CommandGroupRegistry registry;
    for (const char* group : {"path", "event", "window", "webview", "app", "resources", "image", "menu"}) {
        std::set<std::string, std::less<>> commands;
        for (const auto& [id, entry] : manifests.at(std::string("core:") + group).permissions)
            for (const auto& command : entry.commands_allow)
                if (!not_implemented.contains(std::string(group) + "|" + command)) commands.insert(command);
        registry.register_group(group, std::move(commands));
    }
    registry.register_group(std::string(channel_group_name), {"fetch"});
    return registry;
}

}  // namespace veltanor::testing
