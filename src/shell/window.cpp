/*
 * Builds a top-level GTK window from a WindowRecord and later shows it, centring it on the primary
 * monitor's work area when the record asks for centring and gives no position. create_window
 * applies the record's title, size, switches, minimum size, icon, position and maximised or
 * fullscreen state, and show_window must come after it. show_window centres once before mapping
 * and again on the first map-event, when the window manager's frame can be measured. centred_frame
 * from the placement rules turns the work area, the content size and the frame into the position.
 */
#include "src/shell/window.hpp"

#include "src/shell/window_icon.hpp"
#include "src/shell/rules/window_placement.hpp"

#include <gtk/gtk.h>

namespace veltanor {

namespace {

// Falls back to the display's first monitor when no primary is set; the result can still be null
// on a display with no monitor, which centre checks.
GdkMonitor* primary_monitor(GdkDisplay* display) {
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    return monitor ? monitor : gdk_display_get_monitor(display, 0);
}

// Moves the window so that the framed window sits in the middle of the
// primary monitor's work area. The frame is known only once the window
// manager has mapped the window; until then it counts as none.
void centre(GtkWidget* widget) {
    GtkWindow* window = GTK_WINDOW(widget);
    GdkMonitor* monitor = primary_monitor(gtk_widget_get_display(widget));
    if (!monitor) return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    int width = 0;
    int height = 0;
    // This is the content size without the frame, so each side of the frame below is measured
    // against it.
    gtk_window_get_size(window, &width, &height);
    FrameExtents frame;
    if (GdkWindow* gdk_window = gtk_widget_get_window(widget)) {
        GdkRectangle outer;
        gdk_window_get_frame_extents(gdk_window, &outer);
        int x = 0;
        int y = 0;
        gdk_window_get_origin(gdk_window, &x, &y);
        // Each side is the gap between the outer frame rectangle and the content placed at the
        // origin: origin x 110, outer.x 100, outer.width 820 and width 800 give left 10 and right
        // 100 + 820 - (110 + 800) = 10.
        frame = {x - outer.x, outer.x + outer.width - (x + width), y - outer.y, outer.y + outer.height - (y + height)};
        // If any side comes out negative, the measured frame is dropped and the window is centred
        // as if it had none.
        if (frame.left < 0 || frame.right < 0 || frame.top < 0 || frame.bottom < 0) frame = {};
    }
    const auto placed = centred_frame({area.x, area.y, area.width, area.height}, {width, height}, frame);
    gtk_window_move(window, placed.x, placed.y);
}

gboolean recentre_once_framed(GtkWidget* widget, GdkEvent*, gpointer) {
    // Disconnects itself first, so only the first map-event recentres; later maps leave the window
    // where it is.
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(recentre_once_framed), nullptr);
    centre(widget);
    // FALSE lets the map-event go on to any other handlers.
    return FALSE;
}

}  // namespace

GtkWidget* create_window(const WindowRecord& record, const std::optional<WindowIcon>& icon) {
    // The icon is checked first: pixels that cannot be an icon refuse the
    // window before any of it exists.
    GdkPixbuf* icon_image = icon ? icon_pixbuf(icon->rgba, icon->width, icon->height) : nullptr;

    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, record.title.c_str());
    gtk_window_set_default_size(window, static_cast<int>(record.width), static_cast<int>(record.height));
    gtk_window_set_resizable(window, record.resizable);
    gtk_window_set_decorated(window, record.decorations);
    gtk_window_set_deletable(window, record.closable);
    gtk_window_set_keep_above(window, record.alwaysOnTop);
    gtk_window_set_keep_below(window, record.alwaysOnBottom);
    gtk_window_set_skip_taskbar_hint(window, record.skipTaskbar);
    gtk_window_set_accept_focus(window, record.focusable);
    gtk_window_set_focus_on_map(window, record.focus);
    // When only one minimum is set, the other axis gets -1, which GTK takes as no request on that
    // axis.
    if (record.minWidth || record.minHeight)
        gtk_widget_set_size_request(widget, record.minWidth ? static_cast<int>(*record.minWidth) : -1,
                                    record.minHeight ? static_cast<int>(*record.minHeight) : -1);
    if (icon_image) {
        gtk_window_set_icon(window, icon_image);
        // gtk_window_set_icon keeps its own reference, so the one from icon_pixbuf is released
        // here.
        g_object_unref(icon_image);
    }
    // A position needs both coordinates; with only one, neither is applied and show_window treats
    // the window as unpositioned.
    if (record.x && record.y) gtk_window_move(window, static_cast<int>(*record.x), static_cast<int>(*record.y));
    if (record.maximized) gtk_window_maximize(window);
    if (record.fullscreen) gtk_window_fullscreen(window);
    return widget;
}

void show_window(GtkWidget* widget, const WindowRecord& record) {
    // A full position from the record overrides centring, matching the move in create_window.
    if (record.center && !(record.x && record.y)) {
        centre(widget);
        g_signal_connect(widget, "map-event", G_CALLBACK(recentre_once_framed), nullptr);
    }
    // A window that is not visible is still centred and keeps its map-event handler, so it is
    // recentred when it is first shown later.
    if (record.visible) gtk_widget_show_all(widget);
}

}  // namespace veltanor
