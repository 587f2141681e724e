#pragma once
// Which windows' pages listen to which events, and delivery to them. A page's
// listeners end with the page: they are forgotten when its window loads
// another page or closes. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace veltanor {

class Application;

std::uint64_t add_event_listener(std::string_view event, std::string_view window_label);
// False when no listener has that number.
bool remove_event_listener(std::uint64_t id);
void forget_event_listeners_of(std::string_view window_label);

// Hands the event to the page of every window that listens to it, or only to
// the window labelled `only_window` when that is not empty.
void emit_event(Application& application, std::string_view event, const nlohmann::json& payload,
                std::string_view only_window = {});

}  // namespace veltanor
