// Replaces the global allocation functions so that a failed allocation reports
// its size and aborts, as the whole program expects. Linked into every program
// that links veltanor_runtime (see CMakeLists.txt).

#include "runtime/allocation_failure.hpp"

#include <cstdio>
#include <cstdlib>
#include <new>

#include <unistd.h>

extern "C" {
// Referenced by the link options so that this file is always linked.
int veltanor_allocation_failure_handler_linked = 1;
}

namespace veltanor {

void report_allocation_failure(std::size_t requested_bytes) noexcept {
    // No allocation here: format into a buffer on the stack, write(2) directly.
    char line[80];
    int length = std::snprintf(line, sizeof line, "memory allocation of %zu bytes failed\n", requested_bytes);
    if (length > 0) {
        ssize_t ignored = ::write(STDERR_FILENO, line, static_cast<std::size_t>(length));
        (void)ignored;
    }
    std::abort();
}

}  // namespace veltanor

namespace {

void* try_allocate(std::size_t size) noexcept { return std::malloc(size == 0 ? 1 : size); }

void* try_allocate_aligned(std::size_t size, std::align_val_t alignment) noexcept {
    auto align = static_cast<std::size_t>(alignment);
    if (align < sizeof(void*)) align = sizeof(void*);
    void* block = nullptr;
    return ::posix_memalign(&block, align, size == 0 ? 1 : size) == 0 ? block : nullptr;
}

void* allocate(std::size_t size) noexcept {
    void* block = try_allocate(size);
    if (block == nullptr) veltanor::report_allocation_failure(size);
    return block;
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) noexcept {
    void* block = try_allocate_aligned(size, alignment);
    if (block == nullptr) veltanor::report_allocation_failure(size);
    return block;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms keep their promise: the caller handles a null result.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return try_allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return try_allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return try_allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return try_allocate_aligned(size, alignment);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
