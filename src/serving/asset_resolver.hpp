#pragma once
// Which stored file answers a request path, with which media type.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "context/security_options.hpp"
#include "src/serving/media_type.hpp"
#include "store/asset_source.hpp"

namespace veltanor {

struct ResolvedAsset {
    std::vector<std::uint8_t> body;
    std::string media_type;
    std::optional<std::string> content_policy;  // only for pages, only under a configured policy
};

struct AssetNotFound {
    std::string path;  // the decoded path that was looked for
    std::string message() const { return "asset not found: " + path; }
};

using AssetResolution = std::variant<ResolvedAsset, AssetNotFound>;

// One trailing "/" dropped, percent-decoded once (invalid UTF-8 replaced),
// then the first of path, path + ".html", path + "/index.html" and
// "/index.html" that the store yields. `security` may be null: no policy.
AssetResolution resolve_asset(std::string_view request_path, const AssetSource& source,
                              const SecurityOptions* security = nullptr,
                              MediaTyping typing = MediaTyping::by_requested_path);

}  // namespace veltanor
