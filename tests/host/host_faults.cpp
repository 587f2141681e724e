// The host with one part replaced by a failing one, to show each fatal path
// of the start-up: the message on standard error and exit status 101. The
// program itself has no way to provoke any of them.
//
// usage: veltanor-host-faults thread|context|setup|icon|missing-runtime

#include "src/host/run.hpp"
#include "runtime/fatal_error.hpp"

#include <gtk/gtk.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Prints the dialog's title, its texts and its buttons, activates its link,
// then presses OK the way the user would.
void report_and_confirm(GtkWidget* widget);

void print_texts(GtkWidget* widget, gpointer) {
    if (GTK_IS_LABEL(widget)) {
        const char* text = gtk_label_get_text(GTK_LABEL(widget));
        if (text && *text) std::cout << "text: " << text << std::endl;
    } else if (GTK_IS_BUTTON(widget)) {
        std::cout << "button: " << gtk_button_get_label(GTK_BUTTON(widget)) << std::endl;
    } else if (GTK_IS_CONTAINER(widget)) {
        gtk_container_foreach(GTK_CONTAINER(widget), print_texts, nullptr);
    }
}

// Prints each icon the user sees: its name, whether the desktop's icon theme
// has it, and the size it is drawn at.
void print_icons(GtkWidget* widget, gpointer) {
    if (GTK_IS_IMAGE(widget) && gtk_widget_get_mapped(widget)) {
        const char* name = nullptr;
        if (gtk_image_get_storage_type(GTK_IMAGE(widget)) == GTK_IMAGE_ICON_NAME)
            gtk_image_get_icon_name(GTK_IMAGE(widget), &name, nullptr);
        const bool themed = name && gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), name);
        std::cout << "icon: " << (name ? name : "(no name)") << (themed ? "" : " (not in the icon theme)") << ", "
                  << gtk_widget_get_allocated_width(widget) << " x " << gtk_widget_get_allocated_height(widget)
                  << std::endl;
    } else if (GTK_IS_CONTAINER(widget)) {
        gtk_container_foreach(GTK_CONTAINER(widget), print_icons, nullptr);
    }
}

gboolean confirm(gpointer dialog) {
    std::cout << "open after the link: " << (gtk_widget_get_mapped(GTK_WIDGET(dialog)) ? "yes" : "no") << std::endl;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    return G_SOURCE_REMOVE;
}

// Activates every link of the dialog's texts, as a click on it would.
void activate_links(GtkWidget* widget, gpointer) {
    if (GTK_IS_LABEL(widget)) {
        const char* markup = gtk_label_get_label(GTK_LABEL(widget));
        const char* start = markup ? std::strstr(markup, "href=\"") : nullptr;
        if (!start) return;
        start += 6;
        const std::string uri(start, std::strchr(start, '"'));
        gboolean handled = FALSE;
        g_signal_emit_by_name(widget, "activate-link", uri.c_str(), &handled);
        std::cout << "link: " << uri << (handled ? " (handled)" : "") << std::endl;
    } else if (GTK_IS_CONTAINER(widget)) {
        gtk_container_foreach(GTK_CONTAINER(widget), activate_links, nullptr);
    }
}

void report_and_confirm(GtkWidget* dialog) {
    std::cout << "title: " << gtk_window_get_title(GTK_WINDOW(dialog)) << std::endl;
    std::cout << "modal: " << (gtk_window_get_modal(GTK_WINDOW(dialog)) ? "yes" : "no") << std::endl;
    std::cout << "owner: " << (gtk_window_get_transient_for(GTK_WINDOW(dialog)) ? "yes" : "none") << std::endl;
    gtk_container_foreach(GTK_CONTAINER(dialog), print_icons, nullptr);
    gtk_container_foreach(GTK_CONTAINER(dialog), print_texts, nullptr);
    gtk_container_foreach(GTK_CONTAINER(dialog), activate_links, nullptr);
    // The browser starts from the loop: the user's OK comes a moment later.
    g_timeout_add(500, confirm, dialog);
}

gboolean look_for_dialog(gpointer) {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* dialog = nullptr;
    for (GList* item = windows; item; item = item->next)
        if (GTK_IS_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) dialog = GTK_WIDGET(item->data);
    g_list_free(windows);
    if (!dialog) return G_SOURCE_CONTINUE;
    report_and_confirm(dialog);
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string fault = argc > 1 ? argv[1] : "";
    auto parts = veltanor::host_parts();
    if (fault == "thread") {
        parts.start_thread = [](std::string, std::size_t, std::function<void()>) {
            return veltanor::NamedThreadStart{std::nullopt, EAGAIN};
        };
    } else if (fault == "context") {
        parts.build_context = [](const veltanor::EmbeddedAssetStore&) -> veltanor::AppContext {
            veltanor::fatal_error("provoked failure while building the context");
        };
    } else if (fault == "setup") {
        parts.setup = [](veltanor::Application&) {
            return std::optional<veltanor::SetupError>(veltanor::SetupError{"provoked set-up failure"});
        };
    } else if (fault == "icon") {
        parts.build_context = [](const veltanor::EmbeddedAssetStore& store) {
            auto context = veltanor::build_context(store);
            context.default_window_icon->width = 0;
            return context;
        };
    } else if (fault == "missing-runtime") {
        parts.shell.web_view_runtime_present = [] { return false; };
        g_timeout_add(100, look_for_dialog, nullptr);
    } else {
        std::cerr << "usage: veltanor-host-faults thread|context|setup|icon|missing-runtime" << std::endl;
        return 2;
    }
    veltanor::run_with(std::move(parts));
}
