#include "src/shell/host_environment.hpp"

#include <gio/gio.h>

#include <cstdlib>

namespace veltanor {

namespace {

constexpr const char* dmabuf_variable = "WEBKIT_DISABLE_DMABUF_RENDERER";
bool set_by_us = false;

}  // namespace

void prepare_software_rendering() {
    // Software-rendered views never use WebKit's DMA-BUF renderer, yet WebKit
    // probes for it (bringing up Mesa's EGL and GLX) while the web context is
    // built, before the web content process starts: about 150 ms of every
    // start. A value the user set stays.
    if (std::getenv(dmabuf_variable)) return;
    setenv(dmabuf_variable, "1", 0);
    set_by_us = true;
}

void keep_software_rendering_from(GAppLaunchContext* context) {
    if (set_by_us) g_app_launch_context_unsetenv(context, dmabuf_variable);
}

}  // namespace veltanor
