// The channel group: pages fetch data that a command sent them through a
// channel. No command of this shell answers through a channel, so there is
// never anything to fetch.
#include "src/shell/groups/command_group.hpp"

namespace veltanor {

CommandTable channel_group() {
    return {
        {"fetch",
         [](const CommandInvocation& call) -> CommandResult {
             const auto id = number_argument(call.arguments, "id");
             if (!id) return CommandFailure{"the argument id must be a channel's number"};
             return CommandFailure{"no data waits on channel " + std::to_string(*id)};
         }},
    };
}

}  // namespace veltanor
