#pragma once
// The "Date" of an HTTP response: the preferred form of RFC 9110 section
// 5.6.7, e.g. "Sun, 06 Nov 1994 08:49:37 GMT", always in UTC.

#include <chrono>
#include <string>

namespace veltanor {

std::string http_date(std::chrono::system_clock::time_point when);

}  // namespace veltanor
