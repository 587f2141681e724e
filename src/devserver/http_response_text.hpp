#pragma once

#include <string>

#include "src/serving/asset_response.hpp"

namespace veltanor {

// The status line and headers of `response` as HTTP/1.1, with the transport's
// own "Content-Length" and "Connection" added, up to and including the blank line.
std::string http_response_head(const AssetResponse& response, bool keep_connection);

}  // namespace veltanor
