// Arbitrary text as a page's command call, as the command bridge decodes it,
// and its arguments read through the command groups' helpers: every text is
// a call, not a call, or unreadable with a reason; a call written out again
// reads back the same.
//
// Input: the call's JSON text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "src/shell/groups/command_group.hpp"
#include "src/shell/rules/bridge_call.hpp"

namespace {

using namespace veltanor;

void require(bool condition) {
    if (!condition) std::abort();
}

// Each helper on each name the groups read; none may throw.
void read_arguments(const nlohmann::json& arguments) {
    for (const char* name : {"rid", "id", "text", "label", "x", "y", "items", "options", "enabled", "event"}) {
        (void)argument(arguments, name);
        (void)number_argument(arguments, name);
        (void)coordinate_argument(arguments, name);
        (void)text_argument(arguments, name);
        (void)flag_argument(arguments, name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const DecodedCall decoded = decode_bridge_call(text);
    if (const auto* unreadable = std::get_if<UnreadableCall>(&decoded)) {
        require(!unreadable->problem.empty());
        return 0;
    }
    const auto* call = std::get_if<BridgeCall>(&decoded);
    if (!call) return 0;
    read_arguments(call->arguments);
    const nlohmann::json written = {{"cmd", call->command}, {"key", call->key}, {"args", call->arguments}};
    const DecodedCall again =
        decode_bridge_call(written.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    const auto* read_again = std::get_if<BridgeCall>(&again);
    require(read_again && read_again->command == call->command && read_again->key == call->key);
    return 0;
}
