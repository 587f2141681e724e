#pragma once
// GStreamer's plugin registry, brought up to date by the host itself.
//
// WebKit's web process starts GStreamer when a page makes its first audio
// context. With no registry in the user's cache folder (a first start, or
// plugins updated since), GStreamer then scans every plugin on the page's
// thread, which holds the page for a third of a second or more. The host
// starts GStreamer on a thread of its own as it starts, so the scan is done,
// and its registry written, by the time a page asks for sound.

namespace veltanor {

// Starts the refresh and returns at once; a failure only leaves the scan to
// the web process, as without it.
void refresh_media_registry_in_background();

}  // namespace veltanor
