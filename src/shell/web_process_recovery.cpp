/*
 * Watches a web view's content process. Each unplanned ending is logged and the page is reloaded
 * on the next idle turn, unless a per-view policy object, asked with the current time, says the
 * endings come too often; in that case fatal_error is called.
 */
#include "src/shell/web_process_recovery.hpp"

#include "runtime/fatal_error.hpp"
#include "src/shell/rules/crash_recovery_policy.hpp"

#include <webkit2/webkit2.h>

#include <iostream>
#include <string>

namespace veltanor {

namespace {

const char* describe(WebKitWebProcessTerminationReason reason) {
    return reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "it used too much memory" : "it crashed";
}

// Reloading from inside the signal's emission is unsafe; it waits for the
// loop's next turn.
gboolean reload(gpointer view) {
    webkit_web_view_reload(WEBKIT_WEB_VIEW(view));
    // The reference taken in on_terminated keeps the view alive until this runs; it is dropped
    // here, after the reload.
    g_object_unref(view);
    return G_SOURCE_REMOVE;
}

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    // Ended on purpose by the shell itself: nothing to recover.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    const char* uri = webkit_web_view_get_uri(view);
    const std::string page = uri ? uri : "";
    if (!static_cast<CrashRecoveryPolicy*>(data)->should_reload(CrashRecoveryPolicy::Clock::now()))
        fatal_error("the web view's content process keeps ending (" + std::string(describe(reason)) +
                    ") while showing " + page);
    std::cerr << "veltanor: the web view's content process ended (" << describe(reason) << "); reloading " << page
              << std::endl;
    g_idle_add(reload, g_object_ref(view));
}

}  // namespace

void install_web_process_recovery(WebKitWebView* view) {
    // Each connection owns its own policy object, freed by the destroy notifier when the handler
    // is disconnected or the view is finalised.
    g_signal_connect_data(view, "web-process-terminated", G_CALLBACK(on_terminated), new CrashRecoveryPolicy(),
                          [](gpointer data, GClosure*) { delete static_cast<CrashRecoveryPolicy*>(data); },
                          GConnectFlags{});
}

}  // namespace veltanor
