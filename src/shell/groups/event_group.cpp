// The event group: pages listen to named events and emit them; listeners
// are numbered, and an emitted event reaches every web view listening to it.
#include "src/shell/groups/command_group.hpp"

#include "src/shell/application.hpp"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <set>

namespace veltanor {

namespace {

using json = nlohmann::json;

struct Listener {
    std::string event;
    std::string window_label;
};

std::map<std::uint64_t, Listener>& listeners() {
    static std::map<std::uint64_t, Listener> all;
    return all;
}

std::optional<std::string> event_name(const json& arguments) {
    if (!arguments.is_object() || !arguments.contains("event") || !arguments["event"].is_string()) return std::nullopt;
    return arguments["event"].get<std::string>();
}

// Delivers to the page's own dispatcher, when the page has one.
void deliver(Application& application, const std::string& event, const json& payload, std::string_view only_window) {
    std::set<std::string> windows;
    for (const auto& [id, listener] : listeners())
        if (listener.event == event && (only_window.empty() || listener.window_label == only_window))
            windows.insert(listener.window_label);
    const std::string script = "window.__VELTANOR_INTERNALS__.dispatchEvent?.(" + json(event).dump() + ", " +
                               payload.dump() + ");";
    for (const auto& label : windows) {
        const auto found = application.windows().find(label);
        if (found == application.windows().end()) continue;
        webkit_web_view_evaluate_javascript(found->second.web_view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
    }
}

CommandResult emit(const CommandInvocation& call, std::string_view only_window) {
    const auto event = event_name(call.arguments);
    if (!event) return CommandFailure{"the argument event must be a text"};
    deliver(call.application, *event, call.arguments.value("payload", json(nullptr)), only_window);
    return nullptr;
}

}  // namespace

CommandTable event_group() {
    return {
        {"listen",
         [](const CommandInvocation& call) -> CommandResult {
             static std::uint64_t next_id = 1;
             const auto event = event_name(call.arguments);
             if (!event) return CommandFailure{"the argument event must be a text"};
             const auto id = next_id++;
             listeners().emplace(id, Listener{*event, std::string(call.window_label)});
             return id;
         }},
        {"unlisten",
         [](const CommandInvocation& call) -> CommandResult {
             const auto& a = call.arguments;
             if (!a.is_object() || !a.contains("eventId") || !a["eventId"].is_number_unsigned())
                 return CommandFailure{"the argument eventId must be a listener's number"};
             listeners().erase(a["eventId"].get<std::uint64_t>());
             return nullptr;
         }},
        {"emit", [](const CommandInvocation& call) -> CommandResult { return emit(call, {}); }},
        {"emit_to",
         [](const CommandInvocation& call) -> CommandResult {
             const auto& a = call.arguments;
             if (!a.is_object() || !a.contains("target") || !a["target"].is_string())
                 return CommandFailure{"the argument target must be a window's label"};
             return emit(call, a["target"].get_ref<const std::string&>());
         }},
    };
}

}  // namespace veltanor
