// The resources group: a page closes a resource it holds by number.
#include "src/shell/groups/command_group.hpp"
#include "src/shell/rules/resource_table.hpp"

namespace veltanor {

CommandTable resources_group() {
    return {
        {"close",
         [](const CommandInvocation& call) -> CommandResult {
             const auto rid = number_argument(call.arguments, "rid");
             if (!rid) return CommandFailure{"the argument rid must be a resource number"};
             if (!shell_resources().close(*rid)) return CommandFailure{"resource id not found"};
             return nullptr;
         }},
    };
}

}  // namespace veltanor
