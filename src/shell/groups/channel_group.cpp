// The channel group: pages fetch data that a command sent them through a
// channel. No command of this shell answers through a channel, so there is
// never anything to fetch.
#include "src/shell/groups/command_group.hpp"

namespace veltanor {

CommandTable channel_group() {
    return {
        {"fetch",
         [](const CommandInvocation& call) -> CommandResult {
             const auto& a = call.arguments;
             if (!a.is_object() || !a.contains("id") || !a["id"].is_number_unsigned())
                 return CommandFailure{"the argument id must be a channel's number"};
             return CommandFailure{"no data waits on channel " + std::to_string(a["id"].get<std::uint64_t>())};
         }},
    };
}

}  // namespace veltanor
