#pragma once
// The sound server's buffer for the web views' audio output, kept from the
// programs the shell starts (the user's web browser).

typedef struct _GAppLaunchContext GAppLaunchContext;

namespace veltanor {

// Call before any other thread starts and before the first web context.
void prepare_audio_latency();

// Takes the setting that prepare_audio_latency made out of what a program
// launched through `context` inherits.
void keep_audio_latency_from(GAppLaunchContext* context);

}  // namespace veltanor
