/*
 * Builds GTK menu widgets from a tree of menu nodes, making new ones for each shell they are added
 * to. fill_menu_shell appends one widget per item through item_widget, which calls fill_menu_shell
 * again for submenus, sets sensitivity and check state, binds or shows a shortcut and connects the
 * activate signal. Each connection owns a heap Activation that is freed with the signal closure.
 * On activation the node is locked again, so later changes to enabled or checked take effect. Then
 * either a predefined action runs on the labelled window, or a check flips and the menu event is
 * emitted.
 */
#include "src/shell/groups/menu_widgets.hpp"

#include "src/shell/application.hpp"
#include "src/shell/groups/event_listeners.hpp"
#include "src/shell/rules/menu_accelerator.hpp"
#include "src/shell/groups/menu_bars.hpp"
#include "src/shell/window_icon.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <vector>

namespace veltanor {

namespace {

// Side in pixels that every item icon is scaled to, square whatever the source's aspect ratio.
constexpr int icon_size = 16;

// What an item's widget needs when it is activated. The node is watched,
// not held: a widget outliving its item does nothing.
struct Activation {
    std::weak_ptr<MenuNode> node;
    // Taken from the MenuPlace's reference and not owned.
    Application* application;
    // Kept as a label so the window is looked up again at activation; by then it may be gone.
    std::string window_label;
};

void toggle_maximized(GtkWindow* window) {
    if (gtk_window_is_maximized(window))
        gtk_window_unmaximize(window);
    else
        gtk_window_maximize(window);
}

// Editing commands go to the window's web view and window commands to its GTK window; a separator
// does nothing.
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
            // Built from the version fields; for example major 1, minor 4 and patch 0 give
            // "1.4.0".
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
    // Locking fails once the node is gone, so a widget left from an older menu does nothing.
    const auto node = activation.node.lock();
    // Only a program could activate a disabled item's widget.
    if (!node || !node->enabled) return;
    if (node->kind == MenuKind::predefined) {
        // If no window has this label any more, the predefined item is ignored and nothing is
        // emitted.
        const auto window = activation.application->windows().find(activation.window_label);
        if (window != activation.application->windows().end())
            run_predefined(node->predefined, *activation.application, window->second);
        return;
    }
    if (node->kind == MenuKind::check) {
        // The state is flipped on the model, not the widget, and then a refresh of the menu bars
        // is requested.
        node->checked = !node->checked;
        refresh_menu_bars_soon();
    }
    // Only ordinary, icon and check items reach this line; submenu items are never connected.
    emit_event(*activation.application, "veltanor://menu", {{"id", node->id}});
}

void connect_activation(GtkWidget* widget, const std::shared_ptr<MenuNode>& node, const MenuPlace& place) {
    // The destroy notifier frees the Activation when the handler goes away, so each connection
    // owns exactly one.
    g_signal_connect_data(widget, "activate", G_CALLBACK(activated),
                          new Activation{node, &place.application, place.window_label},
                          [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); }, GConnectFlags{});
}

GtkWidget* icon_image(const ImageResource& icon) {
    // The intermediate pixbufs are released once the scaled copy is handed to the GtkImage, which
    // keeps its own reference.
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
    // Check nodes get a GtkCheckMenuItem so the box is drawn; every other kind gets a plain item.
    GtkWidget* item = node.kind == MenuKind::check ? gtk_check_menu_item_new() : gtk_menu_item_new();
    *label = gtk_accel_label_new(node.text.c_str());
    gtk_label_set_xalign(GTK_LABEL(*label), 0);
    // Ties the label to the item so it displays accelerators that gtk_widget_add_accelerator adds
    // to the item.
    gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(*label), item);
    // An icon node with no icon falls back to the text-only layout.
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
    // Each flag adds its mask; for example control plus shift gives GDK_CONTROL_MASK |
    // GDK_SHIFT_MASK, and alt maps to GDK_MOD1_MASK.
    const auto modifiers = static_cast<GdkModifierType>(
        (accelerator->control ? GDK_CONTROL_MASK : 0) | (accelerator->shift ? GDK_SHIFT_MASK : 0) |
        (accelerator->alt ? GDK_MOD1_MASK : 0) | (accelerator->super ? GDK_SUPER_MASK : 0));
    // With a group the key is really bound and shown; without one it is only drawn in the label.
    if (accelerators)
        gtk_widget_add_accelerator(item, "activate", accelerators, key, modifiers, GTK_ACCEL_VISIBLE);
    else
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
}

GtkWidget* item_widget(const std::shared_ptr<MenuNode>& node, const MenuPlace& place) {
    // A predefined separator gets no label, shortcut or signal.
    if (node->kind == MenuKind::predefined && node->predefined == PredefinedItem::separator)
        return gtk_separator_menu_item_new();
    GtkWidget* label = nullptr;
    GtkWidget* item = labelled_item(*node, &label);
    gtk_widget_set_sensitive(item, node->enabled);
    // A submenu item has its child menu built now, recursively, and gets no shortcut or activate
    // handler of its own.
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

}  // namespace

void fill_menu_shell(GtkMenuShell* shell, const MenuNode& menu, const MenuPlace& place) {
    // Widgets are appended in the node's item order.
    for (const auto& node : menu.items) gtk_menu_shell_append(shell, item_widget(node, place));
}

}  // namespace veltanor
