#pragma once
// A failure of the shell that its caller turns into the fatal error of the
// step that failed (building the application, or setting it up).

#include <stdexcept>

namespace veltanor {

class ShellError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace veltanor
