/*
 * Keeps one WindowBar per window label in a static map. The first show_window_menu for a label
 * moves the web view into a box under a new menu bar and adds an accelerator group to the window.
 * Every show or refresh destroys the bar's items and refills them from the stored menu through
 * fill_menu_shell. A window's destruction removes its entry. refresh_menu_bars_soon defers the
 * refill to idle time and merges repeated requests.
 */
#include "src/shell/groups/menu_bars.hpp"

#include "src/shell/application.hpp"
#include "src/shell/groups/menu_widgets.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>

namespace veltanor {

namespace {

struct WindowBar {
    Application* application;
    GtkWidget* window;
    GtkWidget* bar;
    GtkAccelGroup* accelerators;  // the window holds it
    std::shared_ptr<MenuNode> menu;
};

std::map<std::string, WindowBar, std::less<>>& bars() {
    static std::map<std::string, WindowBar, std::less<>> all;
    return all;
}

// Matched by widget pointer, since the signal gives the window and not its label.
void window_gone(GtkWidget* window, gpointer) {
    std::erase_if(bars(), [window](const auto& entry) { return entry.second.window == window; });
}

// Puts a new menu bar above the web view: the window's one child becomes a
// box holding the bar and the view. The view is held while it moves, so it
// keeps its page.
WindowBar& new_bar(Application& application, const AppWindow& window) {
    GtkWidget* view = GTK_WIDGET(window.web_view);
    // Read before the view is removed from the window, since the move can lose focus that is then
    // given back.
    const bool focused = gtk_widget_has_focus(view);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* bar = gtk_menu_bar_new();
    g_object_ref(view);
    gtk_container_remove(GTK_CONTAINER(window.window), view);
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
    g_object_unref(view);
    gtk_container_add(GTK_CONTAINER(window.window), box);
    gtk_widget_show(box);
    gtk_widget_show(bar);
    if (focused) gtk_widget_grab_focus(view);

    GtkAccelGroup* accelerators = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window.window), accelerators);
    g_object_unref(accelerators);
    // Connected once per window, because new_bar runs only for labels not yet in the map.
    g_signal_connect(window.window, "destroy", G_CALLBACK(window_gone), nullptr);
    // The menu starts null; show_window_menu sets it before the first rebuild.
    return bars().insert_or_assign(window.label, WindowBar{&application, window.window, bar, accelerators, nullptr})
        .first->second;
}

void rebuild(const std::string& label, const WindowBar& entry) {
    // Clearing every item first means items removed from the menu disappear from the bar.
    gtk_container_foreach(GTK_CONTAINER(entry.bar), [](GtkWidget* item, gpointer) { gtk_widget_destroy(item); },
                          nullptr);
    fill_menu_shell(GTK_MENU_SHELL(entry.bar), *entry.menu, {*entry.application, label, entry.accelerators});
    gtk_widget_show_all(entry.bar);
}

}  // namespace

void show_window_menu(Application& application, const AppWindow& window, std::shared_ptr<MenuNode> menu) {
    auto found = bars().find(window.label);
    WindowBar& entry = found != bars().end() ? found->second : new_bar(application, window);
    entry.menu = std::move(menu);
    rebuild(window.label, entry);
}

void refresh_menu_bars() {
    for (const auto& [label, entry] : bars()) rebuild(label, entry);
}

void refresh_menu_bars_soon() {
    // Calls made before the idle callback runs add no second callback.
    static bool pending = false;
    if (pending) return;
    pending = true;
    g_idle_add(
        [](gpointer) -> gboolean {
            // Cleared before rebuilding, so a request made during the rebuild schedules another
            // refresh.
            pending = false;
            refresh_menu_bars();
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

}  // namespace veltanor
