#pragma once
// One built-in command group: the commands it implements on this platform,
// each answering with a JSON result or an error text.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace veltanor {

class Application;

struct CommandInvocation {
    Application& application;
    std::string_view window_label;  // the calling window
    const nlohmann::json& arguments;
};

struct CommandFailure {
    std::string text;
};

using CommandResult = std::variant<nlohmann::json, CommandFailure>;

// The argument `name` when it is a whole number from 0 (a resource's,
// listener's or channel's number); nothing when it is missing or not one.
inline std::optional<std::uint64_t> number_argument(const nlohmann::json& arguments, std::string_view name) {
    if (!arguments.is_object()) return std::nullopt;
    const auto found = arguments.find(name);
    if (found == arguments.end() || !found->is_number_unsigned()) return std::nullopt;
    return found->get<std::uint64_t>();
}
using CommandHandler = std::function<CommandResult(const CommandInvocation&)>;
using CommandTable = std::map<std::string, CommandHandler, std::less<>>;

CommandTable app_group();
CommandTable channel_group();
CommandTable event_group();
CommandTable image_group();
CommandTable menu_group();
CommandTable path_group();
CommandTable resources_group();
CommandTable webview_group();
CommandTable window_group();

}  // namespace veltanor
