/*
 * Starts the host in three steps. It prepares the process while single-threaded, then builds the
 * application context on a named start-up thread with an 8 MiB stack. Finally it builds and runs
 * the shell's application. run passes the default parts to run_with, so tests can replace single
 * parts.
 */
#include "src/host/run.hpp"

#include "src/host/on_setup.hpp"
#include "runtime/fatal_error.hpp"
#include "src/shell/host_environment.hpp"

#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace veltanor {

HostParts host_parts() {
    return {embedded_site_store, spawn_named_thread, build_context, on_setup, default_shell_services()};
}

void run() { run_with(host_parts()); }

void run_with(HostParts parts) {
    // While this is the only thread.
    prepare_user_folders();
    prepare_software_rendering();
    prepare_audio_latency();
    prepare_memory_arenas();
    ApplicationBuilder builder(std::move(parts.shell));
    builder.setup(std::move(parts.setup));

    EmbeddedAssetStore store = parts.assemble_store();

    std::optional<AppContext> context;
    auto started = parts.start_thread(std::string(startup_thread_name), startup_thread_stack_bytes,
                                      [&context, &build = parts.build_context, store = std::move(store)] {
                                          context.emplace(build(store));
                                      });
    if (!started.thread)
        fatal_error(std::string("unable to create thread with 8MiB stack: ") + std::strerror(started.error));

    // A failed join or an empty context means the build did not finish; _exit then ends the
    // process without running destructors or flushing stdio buffers.
    if (!started.thread->join() || !context) {
        // The start-up thread has written its own report.
        static constexpr char line[] = "failed to create the generated application context\n";
        [[maybe_unused]] const auto written = write(STDERR_FILENO, line, sizeof line - 1);
        _exit(fatal_exit_status);
    }

    builder.build(std::move(*context)).run();
}

}  // namespace veltanor
