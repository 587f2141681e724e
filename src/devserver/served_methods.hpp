#pragma once
// The methods the development server answers: GET and HEAD, those of a site
// of static files. Any other is refused before the serving rules are asked,
// so that no CONNECT, POST or other method is answered with a page as if it
// had been carried out.

#include <optional>
#include <string_view>

#include "src/serving/asset_response.hpp"

namespace veltanor {

// Nothing for GET and HEAD. For another method of HTTP's own (POST, PUT,
// DELETE, CONNECT, OPTIONS, TRACE, PATCH): 405 with the "Allow" header; for a
// method the server does not know: 501. Methods are case-sensitive.
std::optional<AssetResponse> unserved_method_refusal(std::string_view method);

}  // namespace veltanor
