#include "src/shell/audio_latency.hpp"

#include <gio/gio.h>

#include <cstdlib>

namespace veltanor {

namespace {

constexpr const char* latency_variable = "PULSE_LATENCY_MSEC";
bool set_by_us = false;

}  // namespace

void prepare_audio_latency() {
    // WebKit's Web Audio output reaches PulseAudio through GStreamer's sink,
    // which asks the server for a long playback buffer: a sound started by a
    // tap is heard about 70 ms later, twice a browser's delay. PulseAudio's
    // client library reads this variable in every process (WebKit's web
    // process inherits it) and asks for a 20 ms buffer instead. A value the
    // user set stays.
    if (std::getenv(latency_variable)) return;
    setenv(latency_variable, "20", 0);
    set_by_us = true;
}

void keep_audio_latency_from(GAppLaunchContext* context) {
    if (set_by_us) g_app_launch_context_unsetenv(context, latency_variable);
}

}  // namespace veltanor
