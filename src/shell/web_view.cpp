#include "src/shell/web_view.hpp"

#include "context/host_configuration.hpp"
#include "src/shell/external_links.hpp"
#include "src/shell/learner_records/storage_writes_at_close.hpp"
#include "src/shell/permissions.hpp"
#include "src/shell/rules/page_language.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <clocale>

namespace veltanor {

namespace {

void add_document_start_script(WebKitUserContentManager* manager, const std::string& source) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

// The marker script, placed in every frame before the page's own scripts. It
// defines the host's marker globals, by which the pages know that they run
// inside the desktop host: window.__VELTANOR_HOST__ (a truthy object),
// window.__VELTANOR_INTERNALS__ and window.__VELTANOR_IPC__ (which the command
// bridge's page side fills).
std::string marker_script() {
    return R"js((function () {
  "use strict";
  const define = (name, value) =>
    Object.defineProperty(window, name, { value, writable: false, enumerable: false, configurable: false });
  if (window.__VELTANOR_HOST__) return;
  define("__VELTANOR_INTERNALS__", Object.create(null));
  define("__VELTANOR_IPC__", Object.create(null));
  define("__VELTANOR_HOST__", Object.freeze({ kind: "desktop", origin: "veltanor://veltanor.localhost" }));
})();
)js";
}

// Without developer tools there is no context menu either: its items
// include "Inspect Element" and page reloads a child should not meet.
gboolean refuse_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;
}

// A page's window.close() closes its window as the user's close does (its
// storage writes settled first); on the loop's next turn, outside WebKit's
// own signal emission.
gboolean close_window_of(gpointer view) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(toplevel)) close_once_storage_writes_settle(toplevel, WEBKIT_WEB_VIEW(view));
    g_object_unref(view);
    return G_SOURCE_REMOVE;
}

void on_close(WebKitWebView* view, gpointer) { g_idle_add(close_window_of, g_object_ref(view)); }

}  // namespace

ProfileFolders profile_folders(std::string_view identifier) {
    const std::filesystem::path name{std::string(identifier)};
    return {std::filesystem::path(g_get_user_data_dir()) / name, std::filesystem::path(g_get_user_cache_dir()) / name};
}

std::string page_language() {
    const char* locale = setlocale(LC_CTYPE, nullptr);
    return language_of_locale(locale ? locale : "");
}

WebKitWebContext* create_web_context(const ProfileFolders& folders) {
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", folders.data.c_str(), "base-cache-directory", folders.cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    // Said for certain rather than left to WebKit's own default, so that the
    // program's notices are in the pages' language.
    const std::string language = page_language();
    const gchar* languages[] = {language.c_str(), nullptr};
    webkit_web_context_set_preferred_languages(context, languages);
    return context;
}

WebKitWebView* create_web_view(WebKitWebContext* context, const WebViewOptions& options) {
    WebKitSettings* settings = webkit_settings_new_with_settings(
        "enable-developer-extras", options.developer_tools ? TRUE : FALSE,  //
        "media-playback-requires-user-gesture", FALSE,                     // autoplay without a gesture
        "enable-media-stream", TRUE,                                       // getUserMedia
        "enable-webaudio", TRUE,                                           //
        "javascript-can-open-windows-automatically", FALSE,                //
        // Software rendering: the pages are small, and GPU drivers are the
        // usual cause of blank web views on school machines.
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);

    WebKitUserContentManager* scripts = webkit_user_content_manager_new();
    if (options.freeze_prototypes) add_document_start_script(scripts, std::string(freeze_prototypes_script));
    add_document_start_script(scripts, marker_script());

    // Sound may start without a gesture. The setting above covers media
    // elements only: by the default policy an audio context waits for a tap,
    // and the tap that resumes it then waits for the output to start.
    WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                              "user-content-manager", scripts, "website-policies", policies, nullptr));
    g_object_unref(policies);
    g_object_unref(settings);
    g_object_unref(scripts);

    install_permission_policy(view);
    install_external_link_policy(view);
    if (!options.developer_tools) g_signal_connect(view, "context-menu", G_CALLBACK(refuse_context_menu), nullptr);
    g_signal_connect(view, "close", G_CALLBACK(on_close), nullptr);
    return view;
}

void open_start_address(WebKitWebView* view, const WebViewOptions& options) {
    webkit_web_view_load_uri(view, options.start_address.c_str());
}

}  // namespace veltanor
