#include "src/shell/groups/menu_display.hpp"

#include "src/shell/application.hpp"
#include "src/shell/groups/event_listeners.hpp"
#include "src/shell/rules/menu_accelerator.hpp"
#include "src/shell/window_icon.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <vector>

namespace veltanor {

// ---- widgets for menu nodes ----

namespace {

// Where a menu is shown.
struct MenuPlace {
    Application& application;
    std::string window_label;
    // Where shortcuts are bound (a window's menu bar); null for a popup,
    // which only shows them.
    GtkAccelGroup* accelerators = nullptr;
};

// Adds widgets for the menu's items to `shell` (a menu bar or a menu).
void fill_menu_shell(GtkMenuShell* shell, const MenuNode& menu, const MenuPlace& place);

constexpr int icon_size = 16;

// What an item's widget needs when it is activated. The node is watched,
// not held: a widget outliving its item does nothing.
struct Activation {
    std::weak_ptr<MenuNode> node;
    Application* application;
    std::string window_label;
};

void toggle_maximized(GtkWindow* window) {
    if (gtk_window_is_maximized(window))
        gtk_window_unmaximize(window);
    else
        gtk_window_maximize(window);
}

void run_predefined(PredefinedItem item, Application& application, const AppWindow& window) {
    GtkWindow* gtk_window = GTK_WINDOW(window.window);
    const auto edit = [&window](const char* command) {
        webkit_web_view_execute_editing_command(window.web_view, command);
    };
    switch (item) {
        case PredefinedItem::separator: break;
        case PredefinedItem::copy: edit(WEBKIT_EDITING_COMMAND_COPY); break;
        case PredefinedItem::cut: edit(WEBKIT_EDITING_COMMAND_CUT); break;
        case PredefinedItem::paste: edit(WEBKIT_EDITING_COMMAND_PASTE); break;
        case PredefinedItem::select_all: edit(WEBKIT_EDITING_COMMAND_SELECT_ALL); break;
        case PredefinedItem::undo: edit(WEBKIT_EDITING_COMMAND_UNDO); break;
        case PredefinedItem::redo: edit(WEBKIT_EDITING_COMMAND_REDO); break;
        case PredefinedItem::minimize: gtk_window_iconify(gtk_window); break;
        case PredefinedItem::maximize: toggle_maximized(gtk_window); break;
        case PredefinedItem::close_window: gtk_window_close(gtk_window); break;
        case PredefinedItem::quit: {
            // Closing is queued by GTK, so the list stays valid meanwhile.
            std::vector<GtkWindow*> all;
            for (const auto& [label, open] : application.windows()) all.push_back(GTK_WINDOW(open.window));
            for (GtkWindow* open : all) gtk_window_close(open);
            break;
        }
        case PredefinedItem::about: {
            const auto& metadata = application.context().package_metadata;
            const auto& v = metadata.version;
            const std::string version =
                std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
            gtk_show_about_dialog(gtk_window, "program-name", metadata.name.c_str(), "version", version.c_str(),
                                  nullptr);
            break;
        }
    }
}

void activated(GtkMenuItem*, gpointer data) {
    const auto& activation = *static_cast<Activation*>(data);
    const auto node = activation.node.lock();
    // Only a program could activate a disabled item's widget.
    if (!node || !node->enabled) return;
    if (node->kind == MenuKind::predefined) {
        const auto window = activation.application->windows().find(activation.window_label);
        if (window != activation.application->windows().end())
            run_predefined(node->predefined, *activation.application, window->second);
        return;
    }
    if (node->kind == MenuKind::check) {
        node->checked = !node->checked;
        refresh_menu_bars_soon();
    }
    emit_event(*activation.application, "veltanor://menu", {{"id", node->id}});
}

void connect_activation(GtkWidget* widget, const std::shared_ptr<MenuNode>& node, const MenuPlace& place) {
    g_signal_connect_data(widget, "activate", G_CALLBACK(activated),
                          new Activation{node, &place.application, place.window_label},
                          [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); }, GConnectFlags{});
}

GtkWidget* icon_image(const ImageResource& icon) {
    GdkPixbuf* pixbuf = icon_pixbuf(icon.rgba, icon.width, icon.height);
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, icon_size, icon_size, GDK_INTERP_BILINEAR);
    g_object_unref(pixbuf);
    GtkWidget* image = gtk_image_new_from_pixbuf(scaled);
    g_object_unref(scaled);
    return image;
}

// A plain item, or one with its icon before the text; the label shows the
// shortcut either way.
GtkWidget* labelled_item(const MenuNode& node, GtkWidget** label) {
    GtkWidget* item = node.kind == MenuKind::check ? gtk_check_menu_item_new() : gtk_menu_item_new();
    *label = gtk_accel_label_new(node.text.c_str());
    gtk_label_set_xalign(GTK_LABEL(*label), 0);
    gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(*label), item);
    if (node.kind == MenuKind::icon && node.icon) {
        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        gtk_box_pack_start(GTK_BOX(row), icon_image(*node.icon), FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(row), *label, TRUE, TRUE, 0);
        gtk_container_add(GTK_CONTAINER(item), row);
    } else {
        gtk_container_add(GTK_CONTAINER(item), *label);
    }
    return item;
}

void add_shortcut(GtkWidget* item, GtkWidget* label, const std::string& text, GtkAccelGroup* accelerators) {
    const auto parsed = parse_menu_accelerator(text);
    const auto* accelerator = std::get_if<MenuAccelerator>(&parsed);
    if (!accelerator) return;  // refused when it was set
    const guint key = gdk_keyval_from_name(accelerator->key_name.c_str());
    const auto modifiers = static_cast<GdkModifierType>(
        (accelerator->control ? GDK_CONTROL_MASK : 0) | (accelerator->shift ? GDK_SHIFT_MASK : 0) |
        (accelerator->alt ? GDK_MOD1_MASK : 0) | (accelerator->super ? GDK_SUPER_MASK : 0));
    if (accelerators)
        gtk_widget_add_accelerator(item, "activate", accelerators, key, modifiers, GTK_ACCEL_VISIBLE);
    else
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
}

GtkWidget* item_widget(const std::shared_ptr<MenuNode>& node, const MenuPlace& place) {
    if (node->kind == MenuKind::predefined && node->predefined == PredefinedItem::separator)
        return gtk_separator_menu_item_new();
    GtkWidget* label = nullptr;
    GtkWidget* item = labelled_item(*node, &label);
    gtk_widget_set_sensitive(item, node->enabled);
    if (node->kind == MenuKind::submenu) {
        GtkWidget* submenu = gtk_menu_new();
        fill_menu_shell(GTK_MENU_SHELL(submenu), *node, place);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
        return item;
    }
    if (node->kind == MenuKind::check) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node->checked);
    if (!node->accelerator.empty()) add_shortcut(item, label, node->accelerator, place.accelerators);
    connect_activation(item, node, place);
    return item;
}

void fill_menu_shell(GtkMenuShell* shell, const MenuNode& menu, const MenuPlace& place) {
    for (const auto& node : menu.items) gtk_menu_shell_append(shell, item_widget(node, place));
}

}  // namespace

// ---- window menu bars ----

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

void window_gone(GtkWidget* window, gpointer) {
    std::erase_if(bars(), [window](const auto& entry) { return entry.second.window == window; });
}

// Puts a new menu bar above the web view: the window's one child becomes a
// box holding the bar and the view. The view is held while it moves, so it
// keeps its page.
WindowBar& new_bar(Application& application, const AppWindow& window) {
    GtkWidget* view = GTK_WIDGET(window.web_view);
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
    g_signal_connect(window.window, "destroy", G_CALLBACK(window_gone), nullptr);
    return bars().insert_or_assign(window.label, WindowBar{&application, window.window, bar, accelerators, nullptr})
        .first->second;
}

void rebuild(const std::string& label, const WindowBar& entry) {
    gtk_container_foreach(GTK_CONTAINER(entry.bar), [](GtkWidget* item, gpointer) { gtk_widget_destroy(item); },
                          nullptr);
    // A menu grown past what can be shown since it was set shows nothing
    // until it is small enough again.
    if (display_problem(*entry.menu)) return;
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
    static bool pending = false;
    if (pending) return;
    pending = true;
    g_idle_add(
        [](gpointer) -> gboolean {
            pending = false;
            refresh_menu_bars();
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

// ---- pop-ups ----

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
