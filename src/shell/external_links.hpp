#pragma once
// Links to other origins open in the user's default browser, never inside the
// window: a link the user follows (or a new window a page asks for) whose
// address is not the host's own goes to the system's handler.

#include <string_view>

typedef struct _WebKitWebView WebKitWebView;

namespace veltanor {

// True when following `uri` must leave the window: an absolute address of
// another origin. Opaque addresses (about:, data:, blob:, javascript:) stay.
bool opens_outside(std::string_view uri);

void install_external_link_policy(WebKitWebView* view);

}  // namespace veltanor
