#pragma once

#include <string>
#include <string_view>

#include "src/serving/asset_response.hpp"

namespace veltanor {

// The status line and headers of `response` as HTTP/1.1, with the transport's
// own "Date" (`date`, http_date.hpp), "Content-Length" and "Connection" added,
// up to and including the blank line.
std::string http_response_head(const AssetResponse& response, bool keep_connection, std::string_view date);

}  // namespace veltanor
