#pragma once
// The command bridge: the page side (window.__VELTANOR_INTERNALS__.invoke,
// carrying the command text, the invoke key the shell placed in the page and
// the arguments, over window.__VELTANOR_IPC__.postMessage), a relay in every
// frame and the host side, which puts every call through the access check,
// judging the caller by the origin of the frame that sent it, and answers
// with the result or the exact error text. The relay lives in a script world
// of its own, where the channel to the host is and no page script reaches;
// the page hands it each call as JSON text in a DOM event, and the relay adds
// its frame's origin. A call with a wrong invoke key gets no answer at all;
// every other call is answered: one the page cannot send as JSON (nested too
// deep, a function, a lone UTF-16 surrogate) is refused in the page, one the
// host cannot read with an error.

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

// The relay, for every frame, in the bridge's own script world.
std::string relay_script();

void install_command_bridge(WebKitUserContentManager* scripts, WebKitWebView* view, Application& application,
                            const std::string& window_label);

}  // namespace veltanor
