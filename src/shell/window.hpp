#pragma once
// A top-level window made from its WindowRecord: title, content size in
// logical pixels (GTK scales them by the monitor's factor), centred in the
// work area counting its frame, the frame and behaviour switches, no menu bar,
// and the icon.

#include <optional>

#include "context/window_icon.hpp"
#include "context/window_record.hpp"

typedef struct _GtkWidget GtkWidget;

namespace veltanor {

// Creates the window, not yet shown; throws ShellError when the icon is bad
// (the window is then not created).
GtkWidget* create_window(const WindowRecord& record, const std::optional<WindowIcon>& icon);

// Shows the window as the record asks (visible, focused) and keeps it
// centred once the window manager has given it its frame.
void show_window(GtkWidget* window, const WindowRecord& record);

}  // namespace veltanor
