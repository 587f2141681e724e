/*
 * Checks a Host field value by splitting it into a host and an optional port and testing each
 * part. A value that starts with "[" must have a "]", followed by nothing or by ":" and the port.
 * The bracketed text must parse as IPv6 through inet_pton or match the IPvFuture shape. Any other
 * value is split at its first colon, and the part before it must pass the registered-name check.
 * The port must be all decimal digits, and an empty port passes.
 */
#include "src/devserver/host_field.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <string>

namespace veltanor {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool is_unreserved(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' || c == '_' ||
           c == '~';
}

bool is_sub_delimiter(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }

// reg-name; an IPv4 address is one too, by its characters.
bool is_registered_name(std::string_view name) {
    for (std::size_t at = 0; at < name.size(); ++at) {
        const char c = name[at];
        if (c == '%') {
            // A "%" needs two hex digits after it: for "a%2", at is 1 and at + 2 is 3, which
            // reaches the size, so the value is refused.
            if (at + 2 >= name.size() || !is_hex_digit(name[at + 1]) || !is_hex_digit(name[at + 2])) {
                return false;
            }
            at += 2;
        } else if (!is_unreserved(c) && !is_sub_delimiter(c)) {
            return false;
        }
    }
    return true;
}

// IPvFuture: "v", hex digits, ".", then unreserved, sub-delimiters or ":".
bool is_future_address(std::string_view address) {
    if (address.size() < 4 || (address[0] != 'v' && address[0] != 'V')) {
        return false;
    }
    const std::size_t dot = address.find('.');
    // A dot below 2 means no hex digit sits between "v" and the dot, and a dot at the end leaves
    // nothing after it; "v1.x" passes with version "1" and rest "x".
    if (dot == std::string_view::npos || dot < 2 || dot + 1 == address.size()) {
        return false;
    }
    const std::string_view version = address.substr(1, dot - 1);
    const std::string_view rest = address.substr(dot + 1);
    return std::all_of(version.begin(), version.end(), is_hex_digit) &&
           std::all_of(rest.begin(), rest.end(),
                       [](char c) { return is_unreserved(c) || is_sub_delimiter(c) || c == ':'; });
}

bool is_ip_literal(std::string_view literal) {
    // Strips the brackets. The literal is at least "[]", since its first "]" comes after the
    // leading "[", so an empty address fails both checks.
    const std::string address(literal.substr(1, literal.size() - 2));
    if (address.find('\0') != std::string::npos) {
        return false;  // inet_pton would read only up to it
    }
    in6_addr parsed{};
    return inet_pton(AF_INET6, address.c_str(), &parsed) == 1 || is_future_address(address);
}

}  // namespace

bool is_valid_host_field(std::string_view value) {
    std::string_view host = value;
    std::string_view port;
    if (value.starts_with('[')) {
        const std::size_t close = value.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        host = value.substr(0, close + 1);
        const std::string_view after = value.substr(close + 1);
        if (!after.empty() && after.front() != ':') {
            return false;
        }
        // "[::1]:8080" gives port "8080", while "[::1]" gives an empty port.
        port = after.empty() ? after : after.substr(1);
        if (!is_ip_literal(host)) {
            return false;
        }
    } else {
        // Splits at the first colon, so in "a:b:1" the port is "b:1" and the digit check refuses
        // it.
        const std::size_t colon = value.find(':');
        if (colon != std::string_view::npos) {
            host = value.substr(0, colon);
            port = value.substr(colon + 1);
        }
        if (!is_registered_name(host)) {
            return false;
        }
    }
    return std::all_of(port.begin(), port.end(), is_digit);
}

}  // namespace veltanor
