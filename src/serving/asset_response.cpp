/*
 * Turns an AssetRequest into a response. The address is cut to a request path under the configured
 * origin, the resolver finds the file, and the result is packed into a status, headers and body.
 */
#include "src/serving/asset_response.hpp"

#include "src/serving/asset_resolver.hpp"
#include "src/serving/extra_headers.hpp"

namespace veltanor {

std::string_view request_path_of(std::string_view address, std::string_view origin) {
    address = address.substr(0, address.find_first_of("?#"));
    if (!address.starts_with(origin)) {
        return {};
    }
    const std::string_view rest = address.substr(origin.size());
    // "veltanor://veltanor.localhost.evil/x" starts with the origin's text but is not under it.
    if (!rest.empty() && rest.front() != '/') {
        return {};
    }
    return rest;
}

AssetResponse respond_to_asset_request(const AssetRequest& request, const AssetSource& source,
                                       const ServingSettings& settings) {
    AssetResponse response;
    // Added first, so it and any extra headers appear on the 500 response as well as on a 200.
    response.headers.emplace_back("Access-Control-Allow-Origin", std::string(settings.origin));
    if (settings.security != nullptr && settings.security->extra_headers) {
        append_extra_headers(*settings.security->extra_headers, response.headers);
    }

    AssetResolution resolution = resolve_asset(request_path_of(request.address, settings.origin), source,
                                               settings.security, settings.media_typing);
    if (auto* asset = std::get_if<ResolvedAsset>(&resolution)) {
        response.status = 200;
        response.reason = "OK";
        response.headers.emplace_back("Content-Type", std::move(asset->media_type));
        if (asset->content_policy) {
            response.headers.emplace_back("Content-Security-Policy", std::move(*asset->content_policy));
        }
        response.body = std::move(asset->body);
        return response;
    }
    // Reached only when the resolver found no candidate, the root page included; the body is this
    // message as plain text.
    const std::string message = std::get<AssetNotFound>(resolution).message();
    response.status = 500;
    response.reason = "Internal Server Error";
    response.headers.emplace_back("Content-Type", "text/plain");
    response.body.assign(message.begin(), message.end());
    return response;
}

AssetResponse bad_request_response() {
    return {400, "Bad Request", {}, {}};
}

}  // namespace veltanor
