#pragma once
// The process environment for the web views' software rendering, kept from
// the programs the shell starts (the user's web browser).

typedef struct _GAppLaunchContext GAppLaunchContext;

namespace veltanor {

// Call before any other thread starts and before the first web context.
void prepare_software_rendering();

// Takes the setting that prepare_software_rendering made out of what a
// program launched through `context` inherits.
void keep_software_rendering_from(GAppLaunchContext* context);

}  // namespace veltanor
