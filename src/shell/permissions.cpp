#include "src/shell/permissions.hpp"

#include "src/shell/rules/host_origin.hpp"
#include "src/shell/rules/page_policy.hpp"

#include <webkit2/webkit2.h>

namespace veltanor {

std::string capture_guard_script() {
    // Sealed on the interfaces' prototypes, not writable and not
    // configurable: the frame cannot put the originals back, and a fresh frame
    // it makes (about:blank shares its origin) gets the guard as well.
    return R"js((function () {
  "use strict";
  if (window.origin === ")js" + std::string(host_origin) + R"js(") return;
  const refused = () => new DOMException("Capture is only for the program's own pages.", "NotAllowedError");
  const seal = (prototype, name, value) => {
    if (prototype && Object.prototype.hasOwnProperty.call(prototype, name))
      Object.defineProperty(prototype, name, { value, writable: false, enumerable: true, configurable: false });
  };
  if (typeof MediaDevices === "function") {
    seal(MediaDevices.prototype, "getUserMedia", function getUserMedia() { return Promise.reject(refused()); });
    seal(MediaDevices.prototype, "getDisplayMedia", function getDisplayMedia() { return Promise.reject(refused()); });
  }
  seal(Navigator.prototype, "getUserMedia", function getUserMedia(constraints, success, failure) {
    if (typeof failure === "function") setTimeout(() => failure(refused()));
  });
})();
)js";
}

namespace {

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
    bool allow = false;
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        // WebKit does not say which frame asked: the top page's address
        // decides here, and the capture guard keeps frames of other origins
        // from asking at all.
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
    WebKitUserScript* guard =
        webkit_user_script_new(capture_guard_script().c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), guard);
    webkit_user_script_unref(guard);
}

}  // namespace veltanor
