#pragma once
// Which permission requests of a page the shell grants: audio capture (the
// microphone) asked by a page of the host's own origin, and nothing else.

#include <string_view>

typedef struct _WebKitWebView WebKitWebView;

namespace veltanor {

struct MediaRequest {
    bool audio = false;
    bool video = false;
    bool display = false;
};

// The rule itself: `page_uri` is the address of the page that asked.
bool grants_media_request(std::string_view page_uri, const MediaRequest& request);

// Answers every "permission-request" of `view` by that rule; any request that
// is not for user media is refused.
void install_permission_policy(WebKitWebView* view);

}  // namespace veltanor
