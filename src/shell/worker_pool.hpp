#pragma once
// The pool of worker threads that answers the web view's file requests. It is
// created on first use, as large as worker_count (src/shell/rules/worker_count.hpp)
// says.

#include <functional>

namespace veltanor {

// Runs `job` on one of the shared workers.
void run_on_worker(std::function<void()> job);

// Runs `job` on the main thread, from the main loop's next turn.
void run_on_main_thread(std::function<void()> job);

}  // namespace veltanor
