#pragma once
// The answer to one request of the web view on the host's scheme, as a plain
// value: the desktop shell, the development server and the tests all turn a
// request into a response through respond_to_asset_request.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "context/security_options.hpp"
#include "src/serving/media_type.hpp"
#include "store/asset_source.hpp"

namespace veltanor {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A request as the host hands it over (see asset_request.hpp for building one
// from outside text).
struct AssetRequest {
    std::string address;  // the full URI, e.g. "veltanor://veltanor.localhost/index.html?x#y"
    std::string method = "GET";
    HeaderList headers;
};

struct AssetResponse {
    int status = 200;
    std::string reason;
    HeaderList headers;
    std::vector<std::uint8_t> body;
};

struct ServingSettings {
    // The host's origin, no trailing "/": stripped from addresses and sent
    // as "Access-Control-Allow-Origin".
    std::string_view origin;
    // The configuration's security options; null serves with none.
    const SecurityOptions* security = nullptr;
    MediaTyping media_typing = MediaTyping::by_requested_path;
};

// Status 200 with the file, or 500 when not even the root page can be read.
// The method and the request's headers (a "Range" among them) are not consulted.
AssetResponse respond_to_asset_request(const AssetRequest& request, const AssetSource& source,
                                       const ServingSettings& settings);

// The answer to a request that could not be read: 400, no body.
AssetResponse bad_request_response();

// The request path of `address`: cut at the first "?" or "#", the origin
// removed; empty for the bare origin and for an address not under it.
std::string_view request_path_of(std::string_view address, std::string_view origin);

}  // namespace veltanor
