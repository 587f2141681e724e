#pragma once
// The check every command call from a page goes through before it runs:
// invoke key, caller's context, the access tables, then the dispatch to a
// registered group.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/access/access_authority.hpp"
#include "context/access/command_groups.hpp"
#include "context/access/origin_url.hpp"
#include "context/access/resolved_access_list.hpp"

namespace veltanor {

// What counts as content the host serves itself.
struct LocalOrigins {
    std::string host_scheme = "veltanor";           // the host's own origin...
    std::string host_name = "veltanor.localhost";   // ...scheme and host
    std::string start_address = "veltanor://veltanor.localhost/";  // the window's start address
    std::vector<std::string> registered_schemes = {"veltanor"};    // custom schemes of the shell
};

// Local for the host's own origin, for the start address's scheme, host and
// port, and for "<scheme>.localhost" hosts of registered schemes (with the
// host's scheme); remote, carrying the URL, otherwise. An address of the
// host's scheme that names a port is remote: that scheme has none.
CallerContext caller_context_for(std::string_view origin_url, const LocalOrigins& origins);

struct CommandCall {
    std::string_view command;     // the whole command text, e.g. "plugin:window|title"
    std::string_view invoke_key;  // must be the key the shell placed in the page
    std::string_view origin_url;  // the calling page's origin
    std::string_view window_label;
    std::string_view webview_label;
};

enum class CallVerdict {
    dropped,            // wrong invoke key: nothing runs, nothing is answered
    refused,            // "Command <command text> not allowed by ACL"
    plugin_not_found,   // "plugin <group> not found"
    command_not_found,  // "Command <command> not found"
    dispatch,           // hand to `group`'s handler for `command` with `grants`
};

struct CallCheckResult {
    CallVerdict verdict = CallVerdict::dropped;
    std::string error;              // the answer's text for the three errors
    std::string_view group;         // dispatch: the group (empty for application commands)
    std::string_view command;       // dispatch: the command within its group
    std::vector<const ResolvedCommand*> grants;  // what match_grants returned
};

class CallCheck {
public:
    // All three are only read; they must outlive the check.
    CallCheck(const AccessAuthority& authority, const CommandGroupRegistry& groups, LocalOrigins origins,
              std::string invoke_key);

    CallCheckResult check(const CommandCall& call) const;

private:
    const AccessAuthority& authority_;
    const CommandGroupRegistry& groups_;
    LocalOrigins origins_;
    std::optional<OriginParts> start_origin_;  // parsed once
    std::string invoke_key_;
};

}  // namespace veltanor
