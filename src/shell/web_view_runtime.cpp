#include "src/shell/web_view_runtime.hpp"

#include "src/shell/external_links.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace veltanor {

bool find_web_view_runtime() {
    // WebKitGTK starts this helper for every web view; the library alone
    // shows nothing.
    const std::filesystem::path helper = std::filesystem::path(VELTANOR_WEBKIT_HELPER_FOLDER) / "WebKitWebProcess";
    return access(helper.c_str(), X_OK) == 0;
}

namespace {

gboolean on_activate_link(GtkLabel* label, const gchar* uri, gpointer) {
    open_in_default_browser(GTK_WIDGET(label), uri);
    return TRUE;
}

void open_links_in_default_browser(GtkWidget* widget, gpointer) {
    if (GTK_IS_LABEL(widget)) g_signal_connect(widget, "activate-link", G_CALLBACK(on_activate_link), nullptr);
}

// GTK 3's message dialogs no longer draw the icon of their message type, so
// the error icon goes beside the texts, where those dialogs once drew it.
void show_error_icon(GtkMessageDialog* dialog) {
    GtkWidget* texts = gtk_message_dialog_get_message_area(dialog);
    GtkWidget* row = gtk_widget_get_parent(texts);
    if (!GTK_IS_BOX(row)) return;
    GtkWidget* icon = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(row), icon, 0);
    gtk_widget_show(icon);
}

}  // namespace

void show_missing_runtime_dialog() {
    const std::string address(web_view_runtime_download_address);
    gchar* link = g_markup_printf_escaped("<a href=\"%s\">%s</a>", address.c_str(), address.c_str());
    // Debian names the library's package after its API: libwebkit2gtk-4.1-0.
    const std::string api = VELTANOR_WEBKIT_API;
    const std::string text = "Could not find the WebKitGTK runtime.\n\n"
                             "Make sure it is installed (the Debian package lib" +
                             api + "-0) or download it from " + link +
                             "\n\nYou may have another version of it installed, but this program needs " + api +
                             ".\n";
    g_free(link);

    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, nullptr);
    gtk_window_set_title(GTK_WINDOW(dialog), "Error");
    gtk_message_dialog_set_markup(GTK_MESSAGE_DIALOG(dialog), text.c_str());
    show_error_icon(GTK_MESSAGE_DIALOG(dialog));
    // The link opens in the user's web browser; the dialog stays open.
    gtk_container_foreach(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))),
                          open_links_in_default_browser, nullptr);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

}  // namespace veltanor
