#include "src/shell/script_dialogs.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace veltanor {

namespace {

// One open dialog and the page's request it answers. The request is closed
// when the dialog goes, answered or not (a closed window takes its dialogs).
struct PendingDialog {
    WebKitScriptDialog* request;
    GtkEntry* entry = nullptr;  // prompt() only
};

void close_request(GtkWidget*, gpointer data) {
    auto* pending = static_cast<PendingDialog*>(data);
    webkit_script_dialog_close(pending->request);
    webkit_script_dialog_unref(pending->request);
    delete pending;
}

void on_response(GtkDialog* dialog, int response, gpointer data) {
    auto* pending = static_cast<PendingDialog*>(data);
    const bool ok = response == GTK_RESPONSE_OK;
    switch (webkit_script_dialog_get_dialog_type(pending->request)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(pending->request, ok ? TRUE : FALSE);
        break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
        // Without an answer set, prompt() returns null, as for Cancel.
        if (ok) webkit_script_dialog_prompt_set_text(pending->request, gtk_entry_get_text(pending->entry));
        break;
    default:
        break;
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* request, gpointer data) {
    const auto type = webkit_script_dialog_get_dialog_type(request);
    // Leaving a page is asked by WebKit itself; no page of ours asks it.
    if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;

    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        type == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
        webkit_script_dialog_get_message(request));
    gtk_window_set_title(GTK_WINDOW(dialog), static_cast<const std::string*>(data)->c_str());
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT) gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    auto* pending = new PendingDialog{webkit_script_dialog_ref(request)};
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
        GtkWidget* entry = gtk_entry_new();
        gtk_entry_set_text(GTK_ENTRY(entry), webkit_script_dialog_prompt_get_default_text(request));
        gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
        gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), entry);
        gtk_widget_show(entry);
        pending->entry = GTK_ENTRY(entry);
    }
    // The page waits for the answer; the event loop runs on meanwhile.
    g_signal_connect(dialog, "destroy", G_CALLBACK(close_request), pending);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_window_present(GTK_WINDOW(dialog));
    return TRUE;
}

void forget_title(gpointer data, GClosure*) { delete static_cast<std::string*>(data); }

}  // namespace

void install_script_dialogs(WebKitWebView* view, std::string title) {
    g_signal_connect_data(view, "script-dialog", G_CALLBACK(on_script_dialog), new std::string(std::move(title)),
                          forget_title, static_cast<GConnectFlags>(0));
}

}  // namespace veltanor
