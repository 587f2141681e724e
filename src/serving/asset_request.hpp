#pragma once
// Building a request record from outside text (an HTTP request, a URI the web
// view hands over). What cannot be a request record gets bad_request_response().

#include <optional>
#include <string_view>

#include "src/serving/asset_response.hpp"

namespace veltanor {

// Nothing when the address is not a URI reference (empty, or holding blanks,
// control bytes or bytes beyond ASCII), the method is not a token, or a
// header name is not a token or its value holds a control byte other than tab.
std::optional<AssetRequest> make_asset_request(std::string_view address, std::string_view method,
                                               const HeaderList& headers);

// The answer to outside text: 400 when no request record can be made from it.
AssetResponse respond_to_request_text(std::string_view address, std::string_view method, const HeaderList& headers,
                                      const AssetSource& source, const ServingSettings& settings);

}  // namespace veltanor
