#include "src/shell/external_links.hpp"

#include "src/shell/host_environment.hpp"
#include "src/shell/rules/page_policy.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <iostream>

namespace veltanor {

namespace {

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri) return FALSE;
    const auto where = followed_link(uri);
    if (where == FollowedLink::stays) return FALSE;
    // Scripted loads inside a frame (an iframe's source, a page the host
    // itself loads) are no links; a link the user follows and every new
    // window are.
    const bool followed_by_user = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                                  webkit_navigation_action_get_navigation_type(action) ==
                                      WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
                                  webkit_navigation_action_is_user_gesture(action);
    if (!followed_by_user) return FALSE;
    if (where == FollowedLink::leaves)
        open_in_default_browser(GTK_WIDGET(view), uri);
    else
        std::cerr << "veltanor: a followed link to " << uri
                  << " is not opened: only web addresses (http, https) leave the program" << std::endl;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// A page that asks for a new window of our own origin gets none: the one
// window is the whole program.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

void install_external_link_policy(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

void open_in_default_browser(GtkWidget* near, const char* uri) {
    GdkDisplay* display = near ? gtk_widget_get_display(near) : gdk_display_get_default();
    GdkAppLaunchContext* context = gdk_display_get_app_launch_context(display);
    gdk_app_launch_context_set_timestamp(context, GDK_CURRENT_TIME);
    keep_host_environment_from(G_APP_LAUNCH_CONTEXT(context));
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, G_APP_LAUNCH_CONTEXT(context), &error)) {
        g_warning("could not open %s: %s", uri, error->message);
        g_error_free(error);
    }
    g_object_unref(context);
}

}  // namespace veltanor
