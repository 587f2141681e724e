/*
 * Opens a URI with the desktop's default handler, launched on the given widget's display, or on
 * the default display when the widget is null.
 */
#include "src/shell/default_browser.hpp"

#include "src/shell/host_environment.hpp"

#include <gtk/gtk.h>

namespace veltanor {

void open_in_default_browser(GtkWidget* near, const char* uri) {
    GdkDisplay* display = near ? gtk_widget_get_display(near) : gdk_display_get_default();
    GdkAppLaunchContext* context = gdk_display_get_app_launch_context(display);
    gdk_app_launch_context_set_timestamp(context, GDK_CURRENT_TIME);
    keep_host_environment_from(G_APP_LAUNCH_CONTEXT(context));
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, G_APP_LAUNCH_CONTEXT(context), &error)) {
        // A launch failure is only logged; the caller gets no result.
        g_warning("could not open %s: %s", uri, error->message);
        g_error_free(error);
    }
    g_object_unref(context);
}

}  // namespace veltanor
