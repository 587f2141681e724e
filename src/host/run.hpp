#pragma once
// The host's start-up: builds the application context on a start-up thread,
// builds the shell's application from it and runs its event loop. The
// process ends inside the loop (status 0) or by a fatal error (status 101).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "context/app_context.hpp"
#include "runtime/named_thread.hpp"
#include "src/shell/application.hpp"

namespace veltanor {

inline constexpr std::string_view startup_thread_name = "create-the-generated-app-context";
static_assert(startup_thread_name.size() == 32);
inline constexpr std::size_t startup_thread_stack_bytes = 8 * 1024 * 1024;

// What run is made of. The program always uses host_parts(); the host's tests
// replace single members to provoke each fatal path.
struct HostParts {
    std::function<EmbeddedAssetStore()> assemble_store;
    std::function<NamedThreadStart(std::string, std::size_t, std::function<void()>)> start_thread;
    std::function<AppContext(const EmbeddedAssetStore&)> build_context;
    SetupHook setup;
    ShellServices shell;
};

HostParts host_parts();

[[noreturn]] void run();
[[noreturn]] void run_with(HostParts parts);

}  // namespace veltanor
