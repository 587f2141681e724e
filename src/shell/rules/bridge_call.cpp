#include "src/shell/rules/bridge_call.hpp"

namespace veltanor {

namespace {

// The deepest nesting of arrays and objects in JSON text, strings skipped;
// counted before parsing, since copying or printing a value walks it by
// recursion.
std::size_t nesting_of(std::string_view text) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

DecodedCall decode_bridge_call(std::string_view text) {
    // The call object itself is one level above its arguments.
    if (nesting_of(text) > deepest_call_arguments + 1)
        return UnreadableCall{"the arguments nest deeper than " + std::to_string(deepest_call_arguments) + " levels"};
    nlohmann::json call;
    try {
        call = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        return UnreadableCall{std::string("the call could not be read: ") + error.what()};
    }
    if (!call.is_object()) return NotACall{};
    const auto command = call.find("cmd");
    const auto key = call.find("key");
    if (command == call.end() || !command->is_string() || key == call.end() || !key->is_string()) return NotACall{};
    const auto arguments = call.find("args");
    return BridgeCall{command->get<std::string>(), key->get<std::string>(),
                      arguments != call.end() ? std::move(*arguments) : nlohmann::json::object()};
}

}  // namespace veltanor
