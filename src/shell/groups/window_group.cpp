// The window group: what a page may read of its windows and monitors.
#include "src/shell/groups/command_group.hpp"

#include "src/shell/application.hpp"

#include <gtk/gtk.h>

namespace veltanor {

namespace {

using json = nlohmann::json;

GtkWidget* target(const CommandInvocation& call) {
    const AppWindow* window = target_window(call);
    return window ? window->window : nullptr;
}

using WindowQuery = std::function<json(GtkWidget*)>;

// Fails with "window not found" before running the query, so no query sees a null widget.
CommandHandler about_window(WindowQuery query) {
    return [query = std::move(query)](const CommandInvocation& call) -> CommandResult {
        GtkWidget* window = target(call);
        if (!window) return CommandFailure{"window not found"};
        return query(window);
    };
}

int scale(GtkWidget* window) { return gtk_widget_get_scale_factor(window); }

// Converts logical to physical pixels: width 640 at factor 2 gives 1280.
json physical_size(int width, int height, int factor) {
    return {{"width", width * factor}, {"height", height * factor}};
}

json physical_position(int x, int y, int factor) { return {{"x", x * factor}, {"y", y * factor}}; }

// An unrealized window has no GdkWindow; the empty state makes every state flag read false.
GdkWindowState state(GtkWidget* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(window);
    return gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState{};
}

// Uses the monitor's own scale factor for both the geometry and the work area; a missing model
// gives a null name.
json monitor_json(GdkMonitor* monitor) {
    if (!monitor) return nullptr;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    GdkRectangle work;
    gdk_monitor_get_workarea(monitor, &work);
    const int factor = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    return {{"name", model ? json(model) : json(nullptr)},
            {"size", physical_size(area.width, area.height, factor)},
            {"position", physical_position(area.x, area.y, factor)},
            {"workArea", {{"position", physical_position(work.x, work.y, factor)},
                          {"size", physical_size(work.width, work.height, factor)}}},
            {"scaleFactor", factor}};
}

GdkDisplay* display() { return gdk_display_get_default(); }

}  // namespace

CommandTable window_group() {
    // Turns a test that returns a flag or a mask bit into a boolean query, true whenever the
    // result is nonzero.
    auto flag = [](auto test) {
        return about_window([test](GtkWidget* window) { return json(static_cast<bool>(test(window))); });
    };
    return {
        {"get_all_windows",
         [](const CommandInvocation& call) -> CommandResult {
             json labels = json::array();
             for (const auto& [label, window] : call.application.windows()) labels.push_back(label);
             return labels;
         }},
        {"title", about_window([](GtkWidget* w) { return json(gtk_window_get_title(GTK_WINDOW(w))); })},
        {"scale_factor", about_window([](GtkWidget* w) { return json(scale(w)); })},
        {"inner_size", about_window([](GtkWidget* w) {
             return physical_size(gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w), scale(w));
         })},
        {"outer_size", about_window([](GtkWidget* w) {
             // The allocated size is kept for an unrealized window; otherwise the frame extents,
             // which include decorations, replace it.
             GdkRectangle frame{0, 0, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w)};
             if (GdkWindow* gdk_window = gtk_widget_get_window(w)) gdk_window_get_frame_extents(gdk_window, &frame);
             return physical_size(frame.width, frame.height, scale(w));
         })},
        {"inner_position", about_window([](GtkWidget* w) {
             int x = 0;
             int y = 0;
             // Gives the client area's screen origin; an unrealized window reports 0, 0.
             if (GdkWindow* gdk_window = gtk_widget_get_window(w)) gdk_window_get_origin(gdk_window, &x, &y);
             return physical_position(x, y, scale(w));
         })},
        {"outer_position", about_window([](GtkWidget* w) {
             // Zeroed so that an unrealized window reports 0, 0.
             GdkRectangle frame{};
             if (GdkWindow* gdk_window = gtk_widget_get_window(w)) gdk_window_get_frame_extents(gdk_window, &frame);
             return physical_position(frame.x, frame.y, scale(w));
         })},
        {"is_fullscreen", flag([](GtkWidget* w) { return state(w) & GDK_WINDOW_STATE_FULLSCREEN; })},
        {"is_minimized", flag([](GtkWidget* w) { return state(w) & GDK_WINDOW_STATE_ICONIFIED; })},
        {"is_maximized", flag([](GtkWidget* w) { return gtk_window_is_maximized(GTK_WINDOW(w)); })},
        {"is_focused", flag([](GtkWidget* w) { return gtk_window_is_active(GTK_WINDOW(w)); })},
        {"is_decorated", flag([](GtkWidget* w) { return gtk_window_get_decorated(GTK_WINDOW(w)); })},
        {"is_resizable", flag([](GtkWidget* w) { return gtk_window_get_resizable(GTK_WINDOW(w)); })},
        {"is_maximizable", flag([](GtkWidget* w) { return gtk_window_get_resizable(GTK_WINDOW(w)); })},
        {"is_minimizable", flag([](GtkWidget*) { return true; })},
        {"is_closable", flag([](GtkWidget* w) { return gtk_window_get_deletable(GTK_WINDOW(w)); })},
        {"is_visible", flag([](GtkWidget* w) { return gtk_widget_get_visible(w); })},
        {"is_enabled", flag([](GtkWidget* w) { return gtk_widget_get_sensitive(w); })},
        {"is_always_on_top", flag([](GtkWidget* w) { return state(w) & GDK_WINDOW_STATE_ABOVE; })},
        {"theme", about_window([](GtkWidget*) {
             gboolean dark = FALSE;
             // Reads the GTK-wide dark preference, the same for every window; the target only has
             // to exist.
             g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
             return json(dark ? "dark" : "light");
         })},
        {"internal_toggle_maximize", about_window([](GtkWidget* w) {
             // Only resizable windows are toggled, and the result is null either way.
             if (gtk_window_get_resizable(GTK_WINDOW(w))) {
                 if (gtk_window_is_maximized(GTK_WINDOW(w)))
                     gtk_window_unmaximize(GTK_WINDOW(w));
                 else
                     gtk_window_maximize(GTK_WINDOW(w));
             }
             return json(nullptr);
         })},
        {"current_monitor", about_window([](GtkWidget* w) {
             GdkWindow* gdk_window = gtk_widget_get_window(w);
             return gdk_window ? monitor_json(gdk_display_get_monitor_at_window(display(), gdk_window)) : json(nullptr);
         })},
        {"primary_monitor",
         [](const CommandInvocation&) -> CommandResult {
             GdkMonitor* primary = gdk_display_get_primary_monitor(display());
             // Falls back to the first monitor when none is marked primary.
             return monitor_json(primary ? primary : gdk_display_get_monitor(display(), 0));
         }},
        {"available_monitors",
         [](const CommandInvocation&) -> CommandResult {
             json monitors = json::array();
             for (int i = 0; i < gdk_display_get_n_monitors(display()); ++i)
                 monitors.push_back(monitor_json(gdk_display_get_monitor(display(), i)));
             return monitors;
         }},
        {"monitor_from_point",
         [](const CommandInvocation& call) -> CommandResult {
             const auto given_x = coordinate_argument(call.arguments, "x");
             const auto given_y = coordinate_argument(call.arguments, "y");
             if (!given_x || !given_y) return CommandFailure{"monitor_from_point needs the numbers x and y"};
             // Coordinates are truncated toward zero and compared with unscaled monitor geometry.
             const int x = static_cast<int>(*given_x);
             const int y = static_cast<int>(*given_y);
             for (int i = 0; i < gdk_display_get_n_monitors(display()); ++i) {
                 GdkMonitor* monitor = gdk_display_get_monitor(display(), i);
                 GdkRectangle area;
                 gdk_monitor_get_geometry(monitor, &area);
                 // Right and bottom edges are exclusive: on a monitor at 0, 0 sized 1920 by 1080,
                 // x 1920 is outside it.
                 if (x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height)
                     return monitor_json(monitor);
             }
             // A point that lies on no monitor gives null.
             return nullptr;
         }},
        {"cursor_position",
         [](const CommandInvocation&) -> CommandResult {
             GdkSeat* seat = gdk_display_get_default_seat(display());
             int x = 0;
             int y = 0;
             // Without a default seat the position stays 0, 0; a factor of 1 returns GDK's values
             // unchanged.
             if (seat) gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
             return physical_position(x, y, 1);
         }},
    };
}

}  // namespace veltanor
