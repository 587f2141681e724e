#include "src/shell/learner_records/storage_writes_at_close.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <iostream>

namespace veltanor {

namespace {

// In a world of its own, out of the page's reach. Local storage itself
// answers from the page's process; the list of indexed databases comes from
// the network process, through the same connection as the writes and after
// them.
constexpr const char* settling_script = "try { await indexedDB.databases(); } catch (error) {} return true;";
constexpr const char* settling_world = "veltanor-closing";
// A page that does not answer (busy, hung, or its network process stopped)
// keeps its window no longer: half of the whole close's bound, the other
// half being the network process's at the end.
constexpr guint settling_limit_seconds = 5;

constexpr const char* closing_key = "veltanor-closing";

struct Closing {
    GtkWidget* window;
    GCancellable* cancellable = g_cancellable_new();
    guint limit = 0;
    bool finished = false;
};

void finish(Closing& closing) {
    if (closing.finished) return;
    closing.finished = true;
    gtk_widget_destroy(closing.window);
}

gboolean limit_passed(gpointer data) {
    auto* closing = static_cast<Closing*>(data);
    closing->limit = 0;
    std::cerr << "local storage: the page did not answer at its window's close; its newest records may be lost"
              << std::endl;
    finish(*closing);
    // The answer's callback follows, cancelled, and frees the state.
    g_cancellable_cancel(closing->cancellable);
    return G_SOURCE_REMOVE;
}

void settled(GObject* view, GAsyncResult* result, gpointer data) {
    auto* closing = static_cast<Closing*>(data);
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error))
        g_object_unref(value);
    // A page process that has ended sends nothing more: the window goes.
    if (error) g_error_free(error);
    if (closing->limit) g_source_remove(closing->limit);
    finish(*closing);
    g_object_unref(closing->cancellable);
    g_object_unref(closing->window);
    delete closing;
}

gboolean on_delete(GtkWidget* window, GdkEvent*, gpointer view) {
    close_once_storage_writes_settle(window, WEBKIT_WEB_VIEW(view));
    return TRUE;
}

}  // namespace

void settle_storage_writes_before_close(GtkWidget* window, WebKitWebView* view) {
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), view);
}

bool is_closing(GtkWidget* window) { return g_object_get_data(G_OBJECT(window), closing_key) != nullptr; }

void close_once_storage_writes_settle(GtkWidget* window, WebKitWebView* view) {
    // Asked again while the answer is awaited: it is closing already.
    if (is_closing(window)) return;
    g_object_set_data(G_OBJECT(window), closing_key, window);
    auto* closing = new Closing{GTK_WIDGET(g_object_ref(window))};
    closing->limit = g_timeout_add_seconds(settling_limit_seconds, limit_passed, closing);
    webkit_web_view_call_async_javascript_function(view, settling_script, -1, nullptr, settling_world, nullptr,
                                                   closing->cancellable, settled, closing);
}

}  // namespace veltanor
