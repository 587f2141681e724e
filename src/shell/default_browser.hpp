#pragma once
// Opens an address with the desktop's default handler (the user's web
// browser for web addresses), in a normal window of its own.

typedef struct _GtkWidget GtkWidget;

namespace veltanor {

// `near` (may be null) places the launch on its screen.
void open_in_default_browser(GtkWidget* near, const char* uri);

}  // namespace veltanor
