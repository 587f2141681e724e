#pragma once
// The host's own URL scheme: WebKit reaches the embedded site as
// "veltanor://veltanor.localhost/...". The scheme is secure (a secure context
// for the microphone) and CORS-enabled (fetch, Web Audio); every request is
// answered by the serving rules on a worker thread and finished back on the
// main thread, so the loop never waits for a file.

typedef struct _WebKitWebContext WebKitWebContext;

namespace veltanor {

struct AppContext;

// `context` must outlive the web context (it lives until the process ends).
void register_host_scheme(WebKitWebContext* web_context, const AppContext& context);

}  // namespace veltanor
