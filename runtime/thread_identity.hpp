#pragma once
// What the runtime knows of the calling thread (internal to veltanor_runtime).

#include <string>

namespace veltanor {

struct ThreadIdentity {
    std::string name;
    bool unwinds_on_fatal_error = false;  // true on threads of spawn_named_thread
};

ThreadIdentity& thread_identity();

}  // namespace veltanor
