/*
 * Keeps one process-wide map from listener number to event name and window label. Numbers are
 * handed out from 1 upward. Emitting collects the distinct windows whose listeners match and runs
 * one dispatch script in each. forget_event_listeners_of drops every entry of one window at once.
 */
#include "src/shell/groups/event_listeners.hpp"

#include "src/shell/application.hpp"

#include <webkit2/webkit2.h>

#include <map>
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

}  // namespace

std::uint64_t add_event_listener(std::string_view event, std::string_view window_label) {
    // The counter only grows, so a removed number is not handed out again.
    static std::uint64_t next_id = 1;
    const auto id = next_id++;
    listeners().emplace(id, Listener{std::string(event), std::string(window_label)});
    return id;
}

bool remove_event_listener(std::uint64_t id) { return listeners().erase(id) > 0; }

void forget_event_listeners_of(std::string_view window_label) {
    std::erase_if(listeners(), [window_label](const auto& entry) { return entry.second.window_label == window_label; });
}

void emit_event(Application& application, std::string_view event, const nlohmann::json& payload,
                std::string_view only_window) {
    // The set sends each window the event once, however many of its listeners match.
    std::set<std::string, std::less<>> windows;
    for (const auto& [id, listener] : listeners())
        if (listener.event == event && (only_window.empty() || listener.window_label == only_window))
            windows.insert(listener.window_label);
    // With no match, no message is built or sent.
    if (windows.empty()) return;
    // JSON text is a JavaScript expression; invalid UTF-8 is replaced rather
    // than thrown over.
    const json message = {{"event", event}, {"payload", payload}};
    const std::string script = "window.__VELTANOR_INTERNALS__.dispatchEvent(" +
                               message.dump(-1, ' ', false, json::error_handler_t::replace) + ");";
    for (const auto& label : windows) {
        const auto found = application.windows().find(label);
        // A label that is not among the open windows is skipped.
        if (found == application.windows().end()) continue;
        // Fire-and-forget: no callback is given, and the script's result is never read.
        webkit_web_view_evaluate_javascript(found->second.web_view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
    }
}

}  // namespace veltanor
