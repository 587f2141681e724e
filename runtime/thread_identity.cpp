#include "runtime/thread_identity.hpp"

#include <unistd.h>

namespace veltanor {

ThreadIdentity& thread_identity() {
    // The process's first thread is "main"; other threads we did not start have no name.
    thread_local ThreadIdentity identity{::gettid() == ::getpid() ? "main" : "<unnamed>", false};
    return identity;
}

}  // namespace veltanor
