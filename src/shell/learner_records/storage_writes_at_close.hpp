#pragma once
// A window closes once the storage writes its page made have reached
// WebKit's network process. The page's process sends them there on a thread
// of its own, apart from the messages that reach this process, so a record
// stored just before the close could still be on its way when the last
// window's end lets the network process go, and be lost. Closing the window
// (the user's close, the page's window.close()) first asks the network
// process, from the page's process, for something of its own; the answer
// comes after every write sent before the question.

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace veltanor {

// `window` holds `view`: its close (the user's, the menu's) waits for the
// page's writes.
void settle_storage_writes_before_close(GtkWidget* window, WebKitWebView* view);

// Closes `window`, which holds `view`, once the page's writes are in (the
// page's own window.close(), which may come before the window is shown).
void close_once_storage_writes_settle(GtkWidget* window, WebKitWebView* view);

// Whether `window` is on its way out, waiting for its page's writes.
bool is_closing(GtkWidget* window);

}  // namespace veltanor
