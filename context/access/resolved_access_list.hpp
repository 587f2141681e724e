#pragma once
// The application's one capability, resolved at build time: which command keys
// ("plugin:<group>|<command>") which windows may call, for which content.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/access/permission_manifest.hpp"
#include "context/access/wildcard_pattern.hpp"

namespace veltanor {

// Content the host serves itself.
struct LocalContent {
    bool operator==(const LocalContent&) const = default;
};

// A grant for content of other origins: the origin URL must match the pattern.
struct RemoteContent {
    std::shared_ptr<const WildcardPattern> url_pattern;  // shared by copies of the grant
    std::string url_pattern_text;
    bool operator==(const RemoteContent& other) const { return url_pattern_text == other.url_pattern_text; }
};

// Where a grant's content may come from.
using CallContext = std::variant<LocalContent, RemoteContent>;

// Where a call's content comes from: local, or remote with the origin's URL.
struct RemoteCaller {
    std::string origin_url;
    bool operator==(const RemoteCaller&) const = default;
};
using CallerContext = std::variant<LocalContent, RemoteCaller>;

struct ResolvedCommand {
    CallContext context = LocalContent{};
    std::vector<WildcardPattern> window_patterns;
    std::vector<WildcardPattern> webview_patterns;
    std::optional<std::uint64_t> scope_ref;
    bool operator==(const ResolvedCommand&) const = default;
};

struct ScopeRecord {
    std::vector<nlohmann::json> allowed;
    std::vector<nlohmann::json> denied;
    bool operator==(const ScopeRecord&) const = default;
};

struct ResolvedAccessList {
    TextKeyedMap<std::vector<ResolvedCommand>> allowed;
    TextKeyedMap<std::vector<ResolvedCommand>> denied;
    std::map<std::uint64_t, ScopeRecord> command_scopes;
    TextKeyedMap<ScopeRecord> global_scopes;
    bool checks_app_commands = false;
    bool operator==(const ResolvedAccessList&) const = default;
};

// The compiled-in capability: 92 local grants for the window "main". A window
// pattern that does not compile is a fatal error.
ResolvedAccessList builtin_access_list();

}  // namespace veltanor
