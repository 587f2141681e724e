/*
 * Splits an origin URL into a lower-cased scheme, a lower-cased host and a port, so that two
 * origins can be compared with OriginParts equality; any text not of the scheme-and-double-slash
 * form gives no result.
 */
#include "context/access/origin_url.hpp"

namespace veltanor {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool is_scheme_char(char c, bool first) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

}  // namespace

std::optional<OriginParts> parse_origin(std::string_view url) {
    // The scheme ends at the first colon; it must be non-empty, begin with a letter and use only
    // letters, digits, '+', '-' or '.' after that.
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i)
        if (!is_scheme_char(url[i], i == 0)) return std::nullopt;
    if (url.substr(colon + 1, 2) != "//") return std::nullopt;
    std::string_view authority = url.substr(colon + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);

    OriginParts parts;
    parts.scheme = lower(url.substr(0, colon));
    std::string_view port_text;
    // A bracketed IPv6 host keeps its brackets, so "[::1]:3000" gives host "[::1]" and port 3000;
    // any text after ']' must start with ':'.
    if (!authority.empty() && authority.front() == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        parts.host = lower(authority.substr(0, close + 1));
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port_text = rest.substr(1);
        }
    } else {
        std::size_t port_colon = authority.find(':');
        parts.host = lower(authority.substr(0, port_colon));
        if (port_colon != std::string_view::npos) port_text = authority.substr(port_colon + 1);
    }
    if (parts.host.empty()) return std::nullopt;
    // The bound is checked after each digit, so the unsigned value never wraps; "host:" has empty
    // port text and falls to the scheme default, and schemes other than http, ws, https and wss
    // get no port.
    if (!port_text.empty()) {
        unsigned port = 0;
        for (char c : port_text) {
            if (c < '0' || c > '9') return std::nullopt;
            port = port * 10 + static_cast<unsigned>(c - '0');
            if (port > 65535) return std::nullopt;
        }
        parts.port = port;
    } else if (parts.scheme == "http" || parts.scheme == "ws") {
        parts.port = 80;
    } else if (parts.scheme == "https" || parts.scheme == "wss") {
        parts.port = 443;
    }
    return parts;
}

}  // namespace veltanor
