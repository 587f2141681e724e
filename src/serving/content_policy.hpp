#pragma once
// A configured content security policy applied to one served page: fresh
// nonces on its script and style elements, and the policy header with the
// shell's own sources (those nonces and the store's hashes) added to
// "script-src" and "style-src" unless the configuration keeps them as set.

#include <string>
#include <string_view>
#include <vector>

#include "context/security_options.hpp"
#include "store/asset_source.hpp"

namespace veltanor {

struct PolicedPage {
    std::string html;
    std::string header;  // the "Content-Security-Policy" value
};

PolicedPage apply_content_policy(std::string_view html, const ContentPolicy& policy,
                                 const KeepPolicyDirectives& keep, const std::vector<ScriptHash>& hashes);

// The policy as header text, no sources added: "name source source; name ...".
std::string policy_text(const ContentPolicy& policy);

}  // namespace veltanor
