// The resources group: closing a resource a page holds by number.
#include "src/shell/groups/command_group.hpp"

namespace veltanor {

CommandTable resources_group() {
    return {
        // No command of this shell hands out resources, so no number names one.
        {"close",
         [](const CommandInvocation&) -> CommandResult { return CommandFailure{"resource id not found"}; }},
    };
}

}  // namespace veltanor
