#pragma once
// The script the shell places in every page before the page's own scripts.
// It defines the host's marker globals, by which the pages know that they run
// inside the desktop host: window.__VELTANOR_HOST__ (a truthy object),
// window.__VELTANOR_INTERNALS__ and window.__VELTANOR_IPC__.

#include <string>

namespace veltanor {

// The marker script, placed in every frame.
std::string marker_script();

}  // namespace veltanor
