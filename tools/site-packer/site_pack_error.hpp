#pragma once

#include <stdexcept>

namespace veltanor {

// A reason the site cannot be packed; its text is shown to whoever runs the build.
class SitePackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace veltanor
