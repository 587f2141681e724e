#pragma once

#include <string>

#include "context/security_options.hpp"
#include "src/serving/asset_response.hpp"

namespace veltanor {

// One header value as sent: a text unchanged, a list joined with ", ", a map
// as "name value" entries joined with "; ".
std::string header_value_text(const HeaderValue& value);

// Every configured header with a value, in slot order.
void append_extra_headers(const ExtraHeaders& extra, HeaderList& headers);

}  // namespace veltanor
