#include "src/shell/permissions.hpp"

#include "src/shell/rules/host_origin.hpp"

#include <webkit2/webkit2.h>

namespace veltanor {

bool grants_media_request(std::string_view page_uri, const MediaRequest& request) {
    return request.audio && !request.video && !request.display && is_host_origin(page_uri);
}

namespace {

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
    bool allow = false;
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        // WebKit does not say which frame asked; cross-origin frames cannot
        // reach this point without an explicit allow attribute, and the top
        // page's address decides.
        const char* uri = webkit_web_view_get_uri(view);
        allow = grants_media_request(uri ? uri : "",
                                     {webkit_user_media_permission_is_for_audio_device(media) != FALSE,
                                      webkit_user_media_permission_is_for_video_device(media) != FALSE,
                                      webkit_user_media_permission_is_for_display_device(media) != FALSE});
    }
    if (allow)
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

}  // namespace

void install_permission_policy(WebKitWebView* view) {
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
}

}  // namespace veltanor
