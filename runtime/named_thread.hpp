#pragma once
// A thread with a name (shown in fatal-error reports) and a stack of a chosen
// size, whose body's result comes back through join(). A fatal error inside
// the body ends only this thread: join() then yields nothing.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <pthread.h>

namespace veltanor {

class NamedThreadHandle {
public:
    NamedThreadHandle(NamedThreadHandle&&) noexcept;
    NamedThreadHandle& operator=(NamedThreadHandle&&) = delete;
    ~NamedThreadHandle();

    // Waits for the thread; true when its body returned normally.
    bool join();

    // Takes over a started, joinable thread.
    explicit NamedThreadHandle(pthread_t thread);

private:
    pthread_t thread_;
    bool joinable_ = true;
};

struct NamedThreadStart {
    // Either the running thread or the system's error (errno value).
    std::optional<NamedThreadHandle> thread;
    int error = 0;
};

// Starts `body` on a new thread named `name` with a stack of `stack_bytes`.
NamedThreadStart spawn_named_thread(std::string name, std::size_t stack_bytes, std::function<void()> body);

template <typename Result>
struct NamedThreadOutcome {
    std::optional<Result> result;  // absent: not started, or ended by a fatal error
    int start_error = 0;           // the system's error when the thread could not be created
};

// Runs `body` on a named thread and waits for it.
template <typename Result, typename Body>
NamedThreadOutcome<Result> run_on_named_thread(std::string name, std::size_t stack_bytes, Body&& body) {
    NamedThreadOutcome<Result> outcome;
    auto started = spawn_named_thread(std::move(name), stack_bytes,
                                      [&outcome, &body] { outcome.result.emplace(body()); });
    if (!started.thread) {
        outcome.start_error = started.error;
        return outcome;
    }
    if (!started.thread->join()) outcome.result.reset();
    return outcome;
}

}  // namespace veltanor
