#include "src/shell/host_environment.hpp"

#include <gio/gio.h>

#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace veltanor {

namespace {

// A variable the host sets, and whether it did (a value the user set stays).
struct HostVariable {
    const char* name;
    bool set_by_us = false;
};

HostVariable dmabuf_variable{"WEBKIT_DISABLE_DMABUF_RENDERER"};
HostVariable latency_variable{"PULSE_LATENCY_MSEC"};
HostVariable arenas_variable{"MALLOC_ARENA_MAX"};

void set_unless_given(HostVariable& variable, const char* value) {
    if (std::getenv(variable.name)) return;
    setenv(variable.name, value, 0);
    variable.set_by_us = true;
}

}  // namespace

void prepare_software_rendering() {
    // Software-rendered views never use WebKit's DMA-BUF renderer, yet WebKit
    // probes for it (bringing up Mesa's EGL and GLX) while the web context is
    // built, before the web content process starts: about 150 ms of every
    // start.
    set_unless_given(dmabuf_variable, "1");
}

void prepare_audio_latency() {
    // WebKit's Web Audio output reaches PulseAudio through GStreamer's sink,
    // which asks the server for a long playback buffer: a sound started by a
    // tap is heard about 70 ms later, twice a browser's delay. PulseAudio's
    // client library reads this variable in every process (WebKit's web
    // process inherits it) and asks for a 20 ms buffer instead.
    set_unless_given(latency_variable, "20");
}

void prepare_memory_arenas() {
    // WebKit's web process runs a thread for each picture it decodes and
    // each GStreamer pipeline that decodes a recording, and glibc's malloc
    // gives each such thread an arena of its own (up to eight for each core)
    // that keeps what the thread freed: with Module 1's recordings decoded,
    // some forty arenas held about 65 MB of freed memory. Two arenas are
    // enough for the page's few threads that allocate at once.
    set_unless_given(arenas_variable, "2");
}

void prepare_user_folders() {
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const char* value = std::getenv(name);
        if (value && *value && *value != '/') unsetenv(name);
    }
}

void forget_host_environment() {
    for (HostVariable* variable : {&dmabuf_variable, &latency_variable, &arenas_variable})
        if (std::exchange(variable->set_by_us, false)) unsetenv(variable->name);
}

void keep_host_environment_from(GAppLaunchContext* context) {
    for (const HostVariable* variable : {&dmabuf_variable, &latency_variable, &arenas_variable})
        if (variable->set_by_us) g_app_launch_context_unsetenv(context, variable->name);
}

}  // namespace veltanor
