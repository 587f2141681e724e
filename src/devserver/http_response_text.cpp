/*
 * Builds the response head text: the status line, the response's own headers in order, then Date,
 * Content-Length and Connection, ending with the blank line.
 */
#include "src/devserver/http_response_text.hpp"

namespace veltanor {

std::string http_response_head(const AssetResponse& response, bool keep_connection, std::string_view date) {
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "Date: ";
    head += date;
    head += "\r\n";
    // Counts the body even when the body is not sent, as for HEAD.
    head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    head += keep_connection ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    return head;
}

}  // namespace veltanor
