#pragma once
// One built-in command group: the commands it implements on this platform,
// each answering with a JSON result or an error text, at once or later.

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
struct AppWindow;

struct CommandInvocation {
    Application& application;
    std::string_view window_label;  // the calling window
    const nlohmann::json& arguments;
};

struct CommandFailure {
    std::string text;
};

// What a command answers: a JSON result or an error text.
using CommandAnswer = std::variant<nlohmann::json, CommandFailure>;

// A command whose work must not hold the main thread (it reads the file
// system) answers later: `start` runs at once, on the main thread, and is
// handed the way to answer, which it calls once, on the main thread, when the
// work is done. The page's other calls are answered meanwhile.
struct LaterAnswer {
    std::function<void(std::function<void(CommandAnswer)>)> start;
};

using CommandResult = std::variant<nlohmann::json, CommandFailure, LaterAnswer>;

// An answer given at once.
inline CommandResult answered_now(CommandAnswer answer) {
    return std::visit([](auto&& given) -> CommandResult { return std::move(given); }, std::move(answer));
}

// A command's arguments by name. Each helper gives nothing when the arguments
// are no object, lack the argument or hold another kind of value there.

// The argument `name`, whatever it holds.
inline const nlohmann::json* argument(const nlohmann::json& arguments, std::string_view name) {
    if (!arguments.is_object()) return nullptr;
    const auto found = arguments.find(name);
    return found == arguments.end() ? nullptr : &*found;
}

// The argument `name` when it is a whole number from 0 (a resource's,
// listener's or channel's number, a size, a position).
inline std::optional<std::uint64_t> number_argument(const nlohmann::json& arguments, std::string_view name) {
    const auto* value = argument(arguments, name);
    if (!value || !value->is_number_unsigned()) return std::nullopt;
    return value->get<std::uint64_t>();
}

// The argument `name` when it is any number (a coordinate).
inline std::optional<double> coordinate_argument(const nlohmann::json& arguments, std::string_view name) {
    const auto* value = argument(arguments, name);
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

// The argument `name` when it is a text.
inline const std::string* text_argument(const nlohmann::json& arguments, std::string_view name) {
    const auto* value = argument(arguments, name);
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

// The argument `name` when it is true or false.
inline std::optional<bool> flag_argument(const nlohmann::json& arguments, std::string_view name) {
    const auto* value = argument(arguments, name);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

// The window a window, web-view or menu command is about: the one its "label"
// argument names, else the calling window; null when there is none.
const AppWindow* target_window(const CommandInvocation& call);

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
