// The event group: pages listen to named events and emit them; listeners
// are numbered, and an emitted event reaches every page listening to it.
#include "src/shell/groups/command_group.hpp"
#include "src/shell/groups/event_listeners.hpp"
#include "src/shell/rules/event_names.hpp"

namespace veltanor {

namespace {

using json = nlohmann::json;

// Gives nothing when "event" is missing, is not text, or fails is_valid_event_name. The name is
// copied, so it does not depend on the arguments' lifetime.
std::optional<std::string> event_name(const json& arguments) {
    const auto* event = text_argument(arguments, "event");
    if (!event) return std::nullopt;
    auto name = *event;
    if (!is_valid_event_name(name)) return std::nullopt;
    return name;
}

// One message serves both listen and emit, since both check names the same way.
constexpr const char* bad_event_name =
    "the argument event must be a name of letters, digits, \"-\", \"/\", \":\" and \"_\"";

// An empty only_window reaches every listening window. A missing payload is sent as JSON null.
// Success answers null even when nobody listens.
CommandResult emit(const CommandInvocation& call, std::string_view only_window) {
    const auto event = event_name(call.arguments);
    if (!event) return CommandFailure{bad_event_name};
    emit_event(call.application, *event, call.arguments.value("payload", json(nullptr)), only_window);
    return nullptr;
}

}  // namespace

CommandTable event_group() {
    return {
        {"listen",
         [](const CommandInvocation& call) -> CommandResult {
             const auto event = event_name(call.arguments);
             if (!event) return CommandFailure{bad_event_name};
             // The listener is bound to the calling window, not to a "label" argument. Its number
             // is the result, which the page later passes back as eventId.
             return add_event_listener(*event, call.window_label);
         }},
        {"unlisten",
         [](const CommandInvocation& call) -> CommandResult {
             const auto id = number_argument(call.arguments, "eventId");
             if (!id) return CommandFailure{"the argument eventId must be a listener's number"};
             // Unlistening twice is harmless: the page may race its own unload.
             remove_event_listener(*id);
             // Answers null whether or not the number existed; remove_event_listener's result is
             // dropped.
             return nullptr;
         }},
        {"emit", [](const CommandInvocation& call) -> CommandResult { return emit(call, {}); }},
        {"emit_to",
         [](const CommandInvocation& call) -> CommandResult {
             const auto* target = text_argument(call.arguments, "target");
             // The target is not checked against open windows, so an unknown label simply reaches
             // no one.
             if (!target) return CommandFailure{"the argument target must be a window's label"};
             return emit(call, *target);
         }},
    };
}

}  // namespace veltanor
