#pragma once
// The environment variables the host sets for the web views and WebKit's
// processes, which inherit them: software rendering without WebKit's DMA-BUF
// renderer, the sound server's buffer for the audio output, and how many
// malloc arenas their threads share. A value the user set stays; the programs
// the shell starts (the user's web browser) do not inherit what the host set.

typedef struct _GAppLaunchContext GAppLaunchContext;

namespace veltanor {

// Call each before any other thread starts and before the first web context.
void prepare_software_rendering();
void prepare_audio_latency();
void prepare_memory_arenas();

// A user folder variable ($XDG_DATA_HOME and the like) that holds a relative
// path is invalid and taken out, so the usual folder is used: otherwise the
// profile, and the learner's records with it, would follow the folder the
// program was started from.
void prepare_user_folders();

// Takes back what the prepare functions set, before the program starts
// itself anew in its own process.
void forget_host_environment();

// Takes the settings that the prepare functions made out of what a program
// launched through `context` inherits.
void keep_host_environment_from(GAppLaunchContext* context);

}  // namespace veltanor
