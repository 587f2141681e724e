/*
 * Builds an AccessAuthority by moving a manifest map and a resolved access list into it, and
 * answers which stored grants let a caller run a command. match_grants checks the deny table
 * first: a deny entry whose context matches the caller empties the answer at once, whatever the
 * allow table holds. Otherwise it keeps, in stored order, each allow entry whose context matches
 * and whose webview or window patterns match the given labels. Local grants match only local
 * callers; other grants match remote callers whose origin their URL pattern matches.
 */
#include "context/access/access_authority.hpp"

#include <algorithm>

namespace veltanor {

AccessAuthority new_access_authority(ManifestMap manifests, ResolvedAccessList list) {
    AccessAuthority authority;
    authority.manifests_ = std::move(manifests);
    authority.allowed_ = std::move(list.allowed);
    authority.denied_ = std::move(list.denied);
    authority.command_scopes_ = std::move(list.command_scopes);
    authority.global_scopes_ = std::move(list.global_scopes);
    authority.checks_app_commands_ = list.checks_app_commands;
    // Creates an empty ScopeCache for each command-scope key, so the cache holds the same keys as
    // command_scopes_.
    for (const auto& entry : authority.command_scopes_) authority.command_scope_cache_.try_emplace(entry.first);
    return authority;
}

namespace {

bool context_matches(const CallContext& grant, const CallerContext& caller) {
    if (std::holds_alternative<LocalContent>(grant)) return std::holds_alternative<LocalContent>(caller);
    const auto* remote = std::get_if<RemoteCaller>(&caller);
    // A grant that is not local is read as remote content; a null pattern matches no caller.
    const auto& pattern = std::get<RemoteContent>(grant).url_pattern;
    return remote != nullptr && pattern != nullptr && pattern->matches(remote->origin_url);
}

bool any_matches(const std::vector<WildcardPattern>& patterns, std::string_view label) {
    return std::ranges::any_of(patterns, [label](const WildcardPattern& p) { return p.matches(label); });
}

}  // namespace

std::vector<const ResolvedCommand*> AccessAuthority::match_grants(std::string_view command,
                                                                  std::string_view window_label,
                                                                  std::string_view webview_label,
                                                                  const CallerContext& context) const {
    std::vector<const ResolvedCommand*> matching;
    if (auto denied = denied_.find(command); denied != denied_.end()) {
        // A denial needs only a matching context; window and webview labels are not consulted.
        for (const auto& entry : denied->second)
            if (context_matches(entry.context, context)) return matching;
    }
    auto allowed = allowed_.find(command);
    if (allowed == allowed_.end()) return matching;
    for (const auto& entry : allowed->second) {
        if (!context_matches(entry.context, context)) continue;
        // Either list matching is enough; an entry with both lists empty never matches.
        if (any_matches(entry.webview_patterns, webview_label) || any_matches(entry.window_patterns, window_label))
            matching.push_back(&entry);
    }
    return matching;
}

}  // namespace veltanor
