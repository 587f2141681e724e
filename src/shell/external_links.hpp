#pragma once
// Web links to other origins open in the user's default browser, never inside
// the window: a link the user follows (or a new window a page asks for) to an
// http or https address goes to the system's handler, in a normal window of
// its own; one to any other scheme or origin goes nowhere and is reported on
// standard error (the rule is followed_link, src/shell/rules/page_policy.hpp).

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace veltanor {

void install_external_link_policy(WebKitWebView* view);

// Opens an address with the desktop's default handler (the user's web
// browser for web addresses); `near` (may be null) places the launch on its
// screen.
void open_in_default_browser(GtkWidget* near, const char* uri);

}  // namespace veltanor
