#pragma once
// A page's command call as it reaches the host: JSON text of an object with
// the command ("cmd"), the invoke key ("key") and the arguments ("args", an
// empty object when absent). No GTK here.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace veltanor {

// How deep a call's arguments may nest, counting the arguments object as
// level 1; the page side refuses deeper ones before they are sent.
inline constexpr std::size_t deepest_call_arguments = 512;

struct BridgeCall {
    std::string command;
    std::string key;
    nlohmann::json arguments;
};

// Answered with this error: text that is no JSON (a lone UTF-16 surrogate is
// the usual cause) or nests too deep.
struct UnreadableCall {
    std::string problem;
};

// JSON, but not a call (no command or key): treated as a call with a wrong
// key, which is never answered.
struct NotACall {};

using DecodedCall = std::variant<BridgeCall, UnreadableCall, NotACall>;

DecodedCall decode_bridge_call(std::string_view text);

}  // namespace veltanor
