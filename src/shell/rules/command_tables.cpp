/*
 * Lists, for each built-in command group, the command names it implements, and hands them out
 * either as a span of nine tables or as one group's set. The name arrays take their size from
 * their initialisers, and the tables point into them. A compile-time check ties the first eight
 * table names, in order, to leading_command_groups, so the header's order and this table cannot
 * drift apart.
 */
#include "src/shell/rules/command_tables.hpp"

#include <algorithm>

#include "context/access/command_groups.hpp"

namespace veltanor {

namespace {

using Names = std::string_view[];

// Of their manifests, the window group leaves out activity_name and
// scene_identifier, the web-view group internal_toggle_devtools, the
// application group what hides, shows or themes it and its data stores.
// clang-format off
constexpr Names path_commands = {"basename", "dirname", "extname", "is_absolute",
                                 "join", "normalize", "resolve", "resolve_directory"};
constexpr Names event_commands = {"emit", "emit_to", "listen", "unlisten"};
constexpr Names window_commands = {
    "available_monitors", "current_monitor", "cursor_position", "get_all_windows", "inner_position",
    "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated",
    "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
    "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point",
    "outer_position", "outer_size", "primary_monitor", "scale_factor", "theme",
    "title"};
constexpr Names webview_commands = {"get_all_webviews", "webview_position", "webview_size"};
// shell_version_command comes from the included command groups header and sits here among the
// application group's names.
constexpr Names app_commands = {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
                                "supports_multiple_windows", shell_version_command, "version"};
constexpr Names resources_commands = {"close"};
// The image and menu groups both list "new"; a name only has to be unique within its group, since
// every lookup goes through a group first.
constexpr Names image_commands = {"from_bytes", "from_path", "new", "rgba", "size"};
constexpr Names menu_commands = {"append", "create_default", "get", "insert", "is_checked",
                                 "is_enabled", "items", "new", "popup", "prepend",
                                 "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_window_menu",
                                 "set_checked", "set_enabled", "set_icon", "set_text", "text"};
constexpr Names channel_commands = {"fetch"};
// clang-format on

constexpr std::array<CommandGroupTable, 9> tables = {{
    {"path", path_commands},
    {"event", event_commands},
    {"window", window_commands},
    {"webview", webview_commands},
    {"app", app_commands},
    {"resources", resources_commands},
    {"image", image_commands},
    {"menu", menu_commands},
    {channel_group_name, channel_commands},
}};

// Only the first eight tables are compared with the eight leading names, so a reordered or renamed
// group fails the build; the ninth, the channel table, is tied to its own constant instead.
static_assert(std::equal(leading_command_groups.begin(), leading_command_groups.end(), tables.begin(),
                         [](std::string_view name, const CommandGroupTable& table) { return name == table.name; }));

}  // namespace

// The span views the static array, so it stays valid for the whole run of the program.
std::span<const CommandGroupTable> shell_command_tables() { return tables; }

// Searches the tables in order and copies the first matching group's names into a set. std::less<>
// lets callers look names up with a string_view. An unknown group, or an empty name, gives an
// empty set.
std::set<std::string, std::less<>> implemented_commands(std::string_view group) {
    for (const auto& table : tables)
        if (table.name == group) return {table.commands.begin(), table.commands.end()};
    return {};
}

}  // namespace veltanor
