#pragma once
// The development server's answer to one request for the site: the methods
// it serves, the origin it answers for, then the host's serving rules, with
// each body labelled by the file actually served.

#include <string_view>

#include "src/devserver/http_request_head.hpp"
#include "src/serving/asset_response.hpp"
#include "store/asset_source.hpp"

namespace veltanor {

// `origin` is the server's own, e.g. "http://127.0.0.1:8765"; a request for
// another origin (an absolute target) gets 421.
AssetResponse answer_site_request(const HttpRequestHead& head, const AssetSource& site, std::string_view origin);

}  // namespace veltanor
