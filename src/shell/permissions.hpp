#pragma once
// Which permission requests of a page the shell grants: audio capture (the
// microphone) asked by a frame of the host's own origin, and nothing else (the
// rule is grants_media_request, src/shell/rules/page_policy.hpp).

#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace veltanor {

// A request does not say which frame asked, only the top page's address is
// known. This script, placed at document start in every frame, takes capture
// away from each frame of another origin before its own scripts run, so that
// only our own frames can ask at all.
std::string capture_guard_script();

// Answers every "permission-request" of `view` by that rule (any request that
// is not for user media is refused) and places the capture guard in its frames.
void install_permission_policy(WebKitWebView* view);

}  // namespace veltanor
