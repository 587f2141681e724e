#pragma once
// The pages' alert(), confirm() and prompt() as the program's own dialogs:
// titled with the product's name instead of the page's internal address,
// the whole message wrapped, modal to the page's window.

#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace veltanor {

void install_script_dialogs(WebKitWebView* view, std::string title);

}  // namespace veltanor
