#include "src/devserver/site_answer.hpp"

#include "src/devserver/served_methods.hpp"
#include "src/serving/asset_request.hpp"

namespace veltanor {

AssetResponse answer_site_request(const HttpRequestHead& head, const AssetSource& site, std::string_view origin) {
    if (std::optional<AssetResponse> refusal = unserved_method_refusal(head.method)) {
        return std::move(*refusal);
    }
    const std::optional<std::string> address = request_address(head, origin);
    if (!address) {
        // Only this server's own files are here: it answers for no other origin.
        return {421, "Misdirected Request", {}, {}};
    }
    const ServingSettings settings{origin, nullptr, MediaTyping::by_served_file};
    return respond_to_request_text(*address, head.method, head.headers, site, settings);
}

}  // namespace veltanor
