#include "src/shell/groups/menu_popup.hpp"

#include "src/shell/application.hpp"
#include "src/shell/groups/menu_widgets.hpp"

#include <gtk/gtk.h>

namespace veltanor {

namespace {

// An item's activation comes after its menu's deactivation, so the menu is
// let go only once both are over. It is held until then: its window may go
// first.
void closed(GtkMenuShell* menu, gpointer) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer widget) -> gboolean {
            gtk_widget_destroy(GTK_WIDGET(widget));
            return G_SOURCE_REMOVE;
        },
        g_object_ref(menu), g_object_unref);
}

}  // namespace

std::optional<std::string> popup_menu(Application& application, const AppWindow& window, const MenuNode& menu,
                                      std::optional<PopupPoint> at) {
    GdkWindow* area = gtk_widget_get_window(window.window);
    if (!area || !gtk_widget_get_mapped(window.window)) return "the window is not shown";
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(window.window)));
    PopupPoint point;
    if (at)
        point = *at;
    else
        gdk_window_get_device_position(area, pointer, &point.x, &point.y, nullptr);

    GtkWidget* popup = gtk_menu_new();
    fill_menu_shell(GTK_MENU_SHELL(popup), menu, {application, window.label, nullptr});
    gtk_menu_attach_to_widget(GTK_MENU(popup), window.window, nullptr);
    g_signal_connect(popup, "deactivate", G_CALLBACK(closed), nullptr);
    gtk_widget_show_all(popup);

    // Commands come from the page, not from an input event: GTK wants one to
    // place the menu and take the pointer, so a click at the point stands in.
    GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
    trigger->button.window = GDK_WINDOW(g_object_ref(area));
    trigger->button.time = GDK_CURRENT_TIME;
    trigger->button.x = point.x;
    trigger->button.y = point.y;
    trigger->button.button = GDK_BUTTON_SECONDARY;
    gdk_event_set_device(trigger, pointer);
    const GdkRectangle rectangle{point.x, point.y, 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(popup), area, &rectangle, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
    gdk_event_free(trigger);
    return std::nullopt;
}

}  // namespace veltanor
