#pragma once
// A failed memory allocation anywhere in the program writes
// "memory allocation of <n> bytes failed" to standard error and aborts at once:
// no unwinding, no exit status 101. Linking veltanor_runtime installs it (the
// global operator new is replaced); nothing needs to be called.

#include <cstddef>

namespace veltanor {

[[noreturn]] void report_allocation_failure(std::size_t requested_bytes) noexcept;

}  // namespace veltanor
