// The web-view group: the web views, their sizes and positions.
#include "src/shell/groups/command_group.hpp"

#include "src/shell/application.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace veltanor {

namespace {

using json = nlohmann::json;

// The web view is found through the window of the same label, so a label with no window gives
// null.
GtkWidget* target_view(const CommandInvocation& call) {
    const AppWindow* window = target_window(call);
    return window ? GTK_WIDGET(window->web_view) : nullptr;
}

}  // namespace

CommandTable webview_group() {
    return {
        {"get_all_webviews",
         [](const CommandInvocation& call) -> CommandResult {
             json views = json::array();
             // Each window holds one web view, labelled as its window.
             for (const auto& [label, window] : call.application.windows())
                 views.push_back({{"label", label}, {"windowLabel", label}});
             return views;
         }},
        {"webview_size",
         [](const CommandInvocation& call) -> CommandResult {
             GtkWidget* view = target_view(call);
             if (!view) return CommandFailure{"webview not found"};
             // Allocated sizes are logical; the scale factor turns them into physical pixels, so
             // 800 wide at factor 2 reports 1600.
             const int factor = gtk_widget_get_scale_factor(view);
             return json{{"width", gtk_widget_get_allocated_width(view) * factor},
                         {"height", gtk_widget_get_allocated_height(view) * factor}};
         }},
        {"webview_position",
         [](const CommandInvocation& call) -> CommandResult {
             GtkWidget* view = target_view(call);
             if (!view) return CommandFailure{"webview not found"};
             GtkAllocation allocation;
             // The allocation's x and y are in the parent's coordinates, not the screen's, and are
             // scaled like the size.
             gtk_widget_get_allocation(view, &allocation);
             const int factor = gtk_widget_get_scale_factor(view);
             return json{{"x", allocation.x * factor}, {"y", allocation.y * factor}};
         }},
    };
}

}  // namespace veltanor
