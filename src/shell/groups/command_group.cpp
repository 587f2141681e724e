/*
 * Finds the open window a command is about, letting a text "label" argument override the calling
 * window.
 */
#include "src/shell/groups/command_group.hpp"

#include "src/shell/application.hpp"

namespace veltanor {

const AppWindow* target_window(const CommandInvocation& call) {
    std::string_view label = call.window_label;
    // A label argument that is not text is ignored, and the caller's own window is used.
    if (const auto* named = text_argument(call.arguments, "label")) label = *named;
    const auto& windows = call.application.windows();
    const auto found = windows.find(label);
    return found == windows.end() ? nullptr : &found->second;
}

}  // namespace veltanor
