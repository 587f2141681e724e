#include "src/devserver/http_request_head.hpp"

#include <algorithm>

namespace veltanor {
namespace {

bool same_letters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) == (y >= 'A' && y <= 'Z' ? y - 'A' + 'a' : y);
           });
}

std::string_view trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return {};
    }
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// Splits off one line; a line ends in CRLF or in a bare LF.
std::string_view next_line(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace

std::optional<std::string_view> HttpRequestHead::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (same_letters(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

bool HttpRequestHead::keeps_connection() const {
    const std::optional<std::string_view> connection = header("Connection");
    if (minor_version == 0) {
        return connection && same_letters(*connection, "keep-alive");
    }
    return !(connection && same_letters(*connection, "close"));
}

std::optional<HttpRequestHead> parse_request_head(std::string_view head) {
    std::string_view rest = head;
    const std::string_view request_line = next_line(rest);
    const std::size_t first_space = request_line.find(' ');
    const std::size_t second_space = request_line.find(' ', first_space + 1);
    if (first_space == std::string_view::npos || second_space == std::string_view::npos ||
        request_line.find(' ', second_space + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view version = request_line.substr(second_space + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        return std::nullopt;
    }
    HttpRequestHead parsed{std::string(request_line.substr(0, first_space)),
                           std::string(request_line.substr(first_space + 1, second_space - first_space - 1)),
                           version.back() - '0',
                           {}};
    if (parsed.method.empty() || parsed.target.empty()) {
        return std::nullopt;
    }
    while (!rest.empty()) {
        const std::string_view line = next_line(rest);
        if (line.empty()) {
            continue;  // a trailing line end of the head
        }
        const std::size_t colon = line.find(':');
        // Folded continuation lines are obsolete and refused.
        if (colon == std::string_view::npos || colon == 0 || line.front() == ' ' || line.front() == '\t') {
            return std::nullopt;
        }
        parsed.headers.emplace_back(std::string(line.substr(0, colon)), std::string(trimmed(line.substr(colon + 1))));
    }
    return parsed;
}

std::string request_address(const HttpRequestHead& head, std::string_view origin) {
    if (head.target.starts_with('/')) {
        return std::string(origin) + head.target;
    }
    return head.target;
}

}  // namespace veltanor
