#pragma once
// The command bridge: the page side (window.__VELTANOR_INTERNALS__.invoke,
// carrying the command text, the invoke key the shell placed in the page and
// the arguments, over window.__VELTANOR_IPC__.postMessage) and the host side,
// which puts every call through the access check and answers with the
// result or the exact error text. A call with a wrong invoke key gets no
// answer at all; one nested too deep for the web view to carry is refused in
// the page.

#include <string>

typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;

namespace veltanor {

class Application;

// A fresh random key for this process.
std::string new_invoke_key();

// The page side, for the top frame only: frames of other origins never see
// the key.
std::string invoke_script(const std::string& invoke_key);

void install_command_bridge(WebKitUserContentManager* scripts, WebKitWebView* view, Application& application,
                            const std::string& window_label);

}  // namespace veltanor
