/*
 * Decides what happens to one command call from a page. check compares the invoke key first and,
 * on a mismatch, returns the default result, whose verdict is dropped. It then classifies the
 * calling origin as local or remote, asks the authority for matching grants, and refuses the call
 * when none match and a grant is required. A call that passes is routed: an application command
 * must be registered as one, and a "plugin:" command is split into group and command, both of
 * which must be registered. The result's group and command are views into the call's command text
 * and are valid only while that text is.
 */
#include "context/access/call_check.hpp"

#include <algorithm>

#include "context/access/origin_url.hpp"

namespace veltanor {

namespace {

// The tests run in order: an unparsable origin is remote, then an exact match with the start
// address is local, then the host-scheme rules apply.
CallerContext classify_caller(std::string_view origin_url, const LocalOrigins& origins,
                              const std::optional<OriginParts>& start) {
    auto remote = [origin_url] { return CallerContext{RemoteCaller{std::string(origin_url)}}; };
    auto caller = parse_origin(origin_url);
    if (!caller) return remote();
    // A start address on another scheme, host or port counts as local too.
    if (start && *start == *caller) return LocalContent{};
    // The host's scheme has no default port: an address of it with a port
    // names another origin, whatever its host.
    if (caller->scheme != origins.host_scheme || caller->port) return remote();
    if (caller->host == origins.host_name) return LocalContent{};
    constexpr std::string_view localhost_suffix = ".localhost";
    std::string_view host = caller->host;
    if (host.size() > localhost_suffix.size() && host.ends_with(localhost_suffix)) {
        std::string_view name = host.substr(0, host.size() - localhost_suffix.size());
        if (std::ranges::find(origins.registered_schemes, name) != origins.registered_schemes.end())
            return LocalContent{};
    }
    return remote();
}

}  // namespace

CallerContext caller_context_for(std::string_view origin_url, const LocalOrigins& origins) {
    // Parses the start address on every call; CallCheck parses it once in its constructor.
    return classify_caller(origin_url, origins, parse_origin(origins.start_address));
}

CallCheck::CallCheck(const AccessAuthority& authority, const CommandGroupRegistry& groups, LocalOrigins origins,
                     std::string invoke_key)
    : authority_(authority),
      groups_(groups),
      origins_(std::move(origins)),
      start_origin_(parse_origin(origins_.start_address)),
      invoke_key_(std::move(invoke_key)) {}

CallCheckResult CallCheck::check(const CommandCall& call) const {
    CallCheckResult result;
    if (call.invoke_key != invoke_key_) return result;  // dropped

    CallerContext caller = classify_caller(call.origin_url, origins_, start_origin_);
    result.grants = authority_.match_grants(call.command, call.window_label, call.webview_label, caller);

    constexpr std::string_view plugin_prefix = "plugin:";
    bool plugin_command = call.command.starts_with(plugin_prefix);
    bool remote = std::holds_alternative<RemoteCaller>(caller);
    // Without grants, a plugin command is refused unless it is channel_fetch_command, and an
    // application command is refused for a remote caller or when app commands are checked. A local
    // application call with checking off therefore passes with no grants.
    bool refused = result.grants.empty() &&
                   (plugin_command ? call.command != channel_fetch_command
                                   : (remote || authority_.checks_app_commands()));
    if (refused) {
        result.verdict = CallVerdict::refused;
        result.error = "Command " + std::string(call.command) + " not allowed by ACL";
        return result;
    }

    if (!plugin_command) {
        if (!groups_.has_application_command(call.command)) {
            result.verdict = CallVerdict::command_not_found;
            result.error = "Command " + std::string(call.command) + " not found";
            return result;
        }
        result.verdict = CallVerdict::dispatch;
        result.command = call.command;
        return result;
    }

    std::string_view rest = call.command.substr(plugin_prefix.size());
    std::size_t bar = rest.find('|');
    // "plugin:window|title" gives group "window" and command "title"; "plugin:a|b|c" gives command
    // "b"; with no bar the command is empty and group_implements decides.
    std::string_view group = rest.substr(0, bar);
    std::string_view command;
    if (bar != std::string_view::npos) {
        command = rest.substr(bar + 1);
        command = command.substr(0, command.find('|'));
    }
    if (!groups_.has_group(group)) {
        result.verdict = CallVerdict::plugin_not_found;
        result.error = "plugin " + std::string(group) + " not found";
        return result;
    }
    if (!groups_.group_implements(group, command)) {
        result.verdict = CallVerdict::command_not_found;
        result.error = "Command " + std::string(command) + " not found";
        return result;
    }
    result.verdict = CallVerdict::dispatch;
    // Both views point into call.command.
    result.group = group;
    result.command = command;
    return result;
}

}  // namespace veltanor
