#pragma once
// The command-line arguments, collected when the process starts (the C
// library hands them to every initialiser) so that `main` takes nothing. They
// are kept in the application's state and never interpreted.

#include <string>
#include <vector>

namespace veltanor {

const std::vector<std::string>& process_arguments();

}  // namespace veltanor
