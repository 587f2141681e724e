#pragma once
// The command-access checker: the manifests it was built with (kept, never
// consulted) and the resolved tables that decide every call.

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "context/access/permission_manifest.hpp"
#include "context/access/resolved_access_list.hpp"

namespace veltanor {

class AccessAuthority {
public:
    const ManifestMap& manifests() const { return manifests_; }
    const TextKeyedMap<std::vector<ResolvedCommand>>& allowed() const { return allowed_; }
    const TextKeyedMap<std::vector<ResolvedCommand>>& denied() const { return denied_; }
    const std::map<std::uint64_t, ScopeRecord>& command_scopes() const { return command_scopes_; }
    const TextKeyedMap<ScopeRecord>& global_scopes() const { return global_scopes_; }
    bool checks_app_commands() const { return checks_app_commands_; }

    // The grants of `command` (the whole text is the key) that match the
    // caller, in stored order; empty when there is none.
    std::vector<const ResolvedCommand*> match_grants(std::string_view command, std::string_view window_label,
                                                     std::string_view webview_label,
                                                     const CallerContext& context) const;

    bool operator==(const AccessAuthority&) const = default;

private:
    friend AccessAuthority new_access_authority(ManifestMap manifests, ResolvedAccessList list);

    // Resolved scope values per scope reference and for the global scopes;
    // filled on first use by the commands that read scopes.
    struct ScopeCache {
        std::vector<nlohmann::json> allowed;
        std::vector<nlohmann::json> denied;
        bool operator==(const ScopeCache&) const = default;
    };

    ManifestMap manifests_;
    TextKeyedMap<std::vector<ResolvedCommand>> allowed_;
    TextKeyedMap<std::vector<ResolvedCommand>> denied_;
    std::map<std::uint64_t, ScopeRecord> command_scopes_;
    TextKeyedMap<ScopeRecord> global_scopes_;
    bool checks_app_commands_ = false;
    std::map<std::uint64_t, ScopeCache> command_scope_cache_;
    ScopeCache global_scope_cache_;
};

// Takes both tables over; looks nothing up in the manifests.
AccessAuthority new_access_authority(ManifestMap manifests, ResolvedAccessList list);

}  // namespace veltanor
