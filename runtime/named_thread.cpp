/*
 * Starts a pthread with a requested stack size, passing it a heap block with the thread's name and
 * body. The thread records the name and the unwinding flag in its identity, then runs the body. A
 * body that ends by FatalErrorUnwind gives a null pthread exit value, so NamedThreadHandle::join
 * reports false; a normal return gives a non-null one and true. A handle that is never joined
 * detaches its thread when destroyed.
 */
#include "runtime/named_thread.hpp"

#include <cerrno>
#include <utility>

#include "runtime/fatal_error.hpp"
#include "runtime/thread_identity.hpp"

namespace veltanor {

namespace {

struct ThreadStart {
    std::string name;
    std::function<void()> body;
};

// The thread's result travels back as the pthread exit value: non-null = returned normally.
void* thread_entry(void* raw) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
    ThreadIdentity& identity = thread_identity();
    identity.name = std::move(start->name);
    identity.unwinds_on_fatal_error = true;
    // The kernel's thread name holds 15 bytes; the report uses the full name.
    std::string short_name = identity.name.substr(0, 15);
    ::pthread_setname_np(::pthread_self(), short_name.c_str());
    try {
        start->body();
    } catch (const FatalErrorUnwind&) {
        return nullptr;
    }
    // It is static so the pointer stays valid after the thread ends; join reads only whether it is
    // non-null.
    static int returned_normally = 1;
    return &returned_normally;
}

}  // namespace

NamedThreadHandle::NamedThreadHandle(pthread_t thread) : thread_(thread) {}

NamedThreadHandle::NamedThreadHandle(NamedThreadHandle&& other) noexcept
    : thread_(other.thread_), joinable_(std::exchange(other.joinable_, false)) {}

NamedThreadHandle::~NamedThreadHandle() {
    if (joinable_) ::pthread_detach(thread_);
}

bool NamedThreadHandle::join() {
    if (!joinable_) return false;
    joinable_ = false;
    void* exit_value = nullptr;
    if (::pthread_join(thread_, &exit_value) != 0) return false;
    return exit_value != nullptr;
}

NamedThreadStart spawn_named_thread(std::string name, std::size_t stack_bytes, std::function<void()> body) {
    NamedThreadStart result;
    pthread_attr_t attributes;
    if (int error = ::pthread_attr_init(&attributes); error != 0) {
        result.error = error;
        return result;
    }
    int error = ::pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread{};
    auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(name), std::move(body)});
    // If setting the stack size fails, creation is skipped and that error is reported. On any
    // failure start still owns the block and frees it on return.
    if (error == 0) error = ::pthread_create(&thread, &attributes, thread_entry, start.get());
    ::pthread_attr_destroy(&attributes);
    if (error != 0) {
        result.error = error;
        return result;
    }
    start.release();  // the thread owns it now
    result.thread.emplace(NamedThreadHandle(thread));
    return result;
}

}  // namespace veltanor
