/*
 * A string label argument overrides the caller's own window label, and a label that names no
 * window gives null.
 */
#include "src/shell/groups/target_window.hpp"

namespace veltanor {

const AppWindow* target_window(const CommandInvocation& call) {
    std::string_view label = call.window_label;
    if (call.arguments.is_object() && call.arguments.contains("label") && call.arguments["label"].is_string())
        label = call.arguments["label"].get_ref<const std::string&>();
    const auto& windows = call.application.windows();
    const auto found = windows.find(label);
    return found == windows.end() ? nullptr : &found->second;
}

}  // namespace veltanor
