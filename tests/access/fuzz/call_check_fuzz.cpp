// Arbitrary command texts, labels, origins and invoke keys through the call
// check: it must not crash, and every answer must be one of its outcomes with
// exactly the text that outcome gives.
//
// Input: up to five fields separated by NUL bytes: command, origin, window
// label, web-view label, invoke key (absent: the right key).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "context/access/access_authority.hpp"
#include "context/access/call_check.hpp"
#include "context/access/wildcard_pattern.hpp"

namespace {

using namespace veltanor;

constexpr std::string_view invoke_key = "fuzz-invoke-key";

const CommandGroupRegistry& groups() {
    static const CommandGroupRegistry registry = [] {
        CommandGroupRegistry r;
        for (const auto& [key, manifest] : builtin_manifests()) {
            if (key == "core" || key == "core:tray" || key == "log") continue;
            std::set<std::string, std::less<>> commands;
            for (const auto& [id, entry] : manifest.permissions)
                for (const auto& c : entry.commands_allow) commands.insert(c);
            r.register_group(key.substr(5), std::move(commands));
        }
        r.register_group(std::string(channel_group_name), {"fetch"});
        return r;
    }();
    return registry;
}

const AccessAuthority& authority() {
    static const AccessAuthority a = new_access_authority(builtin_manifests(), builtin_access_list());
    return a;
}

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> fields;
    while (fields.size() < 4) {
        std::size_t nul = input.find('\0');
        if (nul == std::string_view::npos) break;
        fields.push_back(input.substr(0, nul));
        input.remove_prefix(nul + 1);
    }
    fields.push_back(input);
    fields.resize(5);
    const bool right_key = fields[4].empty();
    const std::string_view key = right_key ? invoke_key : fields[4];

    static const CallCheck check(authority(), groups(), LocalOrigins{}, std::string(invoke_key));
    const std::string_view command = fields[0];
    const CallCheckResult result = check.check({command, key, fields[1], fields[2], fields[3]});

    const std::string text(command);
    switch (result.verdict) {
        case CallVerdict::dropped:
            require(key != invoke_key && result.error.empty());
            break;
        case CallVerdict::refused:
            require(result.error == "Command " + text + " not allowed by ACL" && result.grants.empty());
            break;
        case CallVerdict::plugin_not_found:
            require(text.starts_with("plugin:") && result.error.starts_with("plugin ") &&
                    result.error.ends_with(" not found"));
            break;
        case CallVerdict::command_not_found:
            require(result.error.starts_with("Command ") && result.error.ends_with(" not found"));
            break;
        case CallVerdict::dispatch:
            require(result.error.empty() && text.starts_with("plugin:") && groups().has_group(result.group) &&
                    groups().group_implements(result.group, result.command));
            break;
        default:
            std::abort();
    }
    // A granted call comes only from the window "main" with local content.
    if (!result.grants.empty()) require(fields[2] == "main");

    // The pattern compiler takes the command text as a pattern, too.
    try {
        WildcardPattern pattern(command);
        (void)pattern.matches(fields[2]);
    } catch (const InvalidWildcardPattern&) {
    }
    return 0;
}
