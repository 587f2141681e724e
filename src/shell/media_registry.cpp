#include "src/shell/media_registry.hpp"

#include <glib.h>
#include <gst/gst.h>

namespace veltanor {

namespace {

gpointer refresh(gpointer) {
    // Initialising reads the registry and rescans it when it is missing or
    // older than the plugins; the result is written for other processes.
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) g_clear_error(&error);
    return nullptr;
}

}  // namespace

void refresh_media_registry_in_background() {
    if (GThread* thread = g_thread_try_new("media-registry", refresh, nullptr, nullptr)) g_thread_unref(thread);
}

}  // namespace veltanor
