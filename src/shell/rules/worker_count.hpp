#pragma once
// How many workers answer the web view's file requests: one per logical
// processor unless the pool's worker-count variable (VELTANOR_WORKER_THREADS)
// names another positive number.

#include <cstddef>
#include <optional>
#include <string_view>

namespace veltanor {

inline constexpr std::string_view worker_count_variable = "VELTANOR_WORKER_THREADS";

// The worker count from the variable's text (absent when unset) and the number
// of logical processors; an unusable text falls back to the processor count.
std::size_t worker_count(std::optional<std::string_view> configured, std::size_t processors);

}  // namespace veltanor
