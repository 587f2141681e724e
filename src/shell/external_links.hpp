#pragma once
// Links to other origins open in the user's default browser, never inside the
// window: a link the user follows (or a new window a page asks for) whose
// address is not the host's own goes to the system's handler (the rule is
// opens_outside, src/shell/rules/page_policy.hpp), in a normal window of its
// own.

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace veltanor {

void install_external_link_policy(WebKitWebView* view);

// Opens an address with the desktop's default handler (the user's web
// browser for web addresses); `near` (may be null) places the launch on its
// screen.
void open_in_default_browser(GtkWidget* near, const char* uri);

}  // namespace veltanor
