#pragma once
// The pool of worker threads that answers the web view's file requests. It is
// created on first use; its size is one worker per logical processor unless
// the pool's worker-count variable (VELTANOR_WORKER_THREADS) names another
// positive number.

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace veltanor {

inline constexpr std::string_view worker_count_variable = "VELTANOR_WORKER_THREADS";

// The worker count from the variable's text (absent when unset) and the number
// of logical processors; an unusable text falls back to the processor count.
std::size_t worker_count(std::optional<std::string_view> configured, std::size_t processors);

// Runs `job` on one of the shared workers.
void run_on_worker(std::function<void()> job);

// Runs `job` on the main thread, from the main loop's next turn.
void run_on_main_thread(std::function<void()> job);

}  // namespace veltanor
