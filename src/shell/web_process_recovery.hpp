#pragma once
// Reloads a web view whose content process crashed or was ended for using
// too much memory; a process that keeps ending is a fatal error.

typedef struct _WebKitWebView WebKitWebView;

namespace veltanor {

void install_web_process_recovery(WebKitWebView* view);

}  // namespace veltanor
