/*
 * Classifies a request-line target as one of its forms and checks that form against the method. It
 * also rewrites an absolute target that names the server's own origin into an address built on
 * that origin. Scheme and authority parsing are shared by both paths; host validity is left to
 * is_valid_host_field.
 */
#include "src/devserver/request_target.hpp"

#include <algorithm>
#include <charconv>

#include "src/devserver/host_field.hpp"

namespace veltanor {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return lower(x) == lower(y); });
}

// scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), RFC 3986 section 3.1.
std::optional<std::string_view> scheme_of(std::string_view target) {
    const std::size_t colon = target.find(':');
    // A target with no colon, one that starts with ":", or one that starts with a non-letter has
    // no scheme.
    if (colon == std::string_view::npos || colon == 0 || !is_alpha(target[0])) {
        return std::nullopt;
    }
    const std::string_view scheme = target.substr(0, colon);
    const bool valid = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
    return valid ? std::optional(scheme) : std::nullopt;
}

bool is_http_scheme(std::string_view scheme) {
    return same_ignoring_case(scheme, "http") || same_ignoring_case(scheme, "https");
}

struct Authority {
    std::string_view host;
    std::optional<unsigned> port;  // none when not written
};

// What follows "scheme://" up to the path, query or fragment, and what follows it.
std::pair<std::string_view, std::string_view> split_authority(std::string_view after_slashes) {
    // find_first_of yields npos when none of "/?#" occurs, so the min keeps the whole text as the
    // authority; "h:1/p?q" splits into "h:1" and "/p?q".
    const std::size_t end = std::min(after_slashes.find_first_of("/?#"), after_slashes.size());
    return {after_slashes.substr(0, end), after_slashes.substr(end)};
}

// An authority that is a valid host with an optional port; the port must be a
// number of at most five digits' worth.
std::optional<Authority> parse_authority(std::string_view text) {
    if (!is_valid_host_field(text)) {
        return std::nullopt;
    }
    // Inside brackets the host may hold colons, so the port colon is looked for only after "]":
    // "[::1]:80" gives host "[::1]" and port 80, while "example.com:8080" gives "example.com" and
    // 8080.
    const std::size_t close = text.starts_with('[') ? text.find(']') : 0;
    const std::size_t colon = text.find(':', close);
    Authority authority{text.substr(0, colon), std::nullopt};
    // A trailing colon with no digits, as in "host:", leaves the port unwritten rather than
    // refusing it.
    if (colon != std::string_view::npos && colon + 1 < text.size()) {
        const std::string_view digits = text.substr(colon + 1);
        unsigned port = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // The whole digit run must parse, so "80x" and "-1" are refused, and 65535 is the largest
        // port kept.
        if (error != std::errc{} || end != digits.data() + digits.size() || port > 65535) {
            return std::nullopt;
        }
        authority.port = port;
    }
    return authority;
}

unsigned default_port(std::string_view scheme) { return same_ignoring_case(scheme, "https") ? 443 : 80; }

}  // namespace

TargetForm request_target_form(std::string_view target) {
    if (target.starts_with('/')) {
        return TargetForm::origin;
    }
    if (target == "*") {
        return TargetForm::asterisk;
    }
    // The authority form is tried before any scheme parsing, which is why "localhost:8080" lands
    // here; for a bracketed host the position of "]:" is used as the colon, and a leading colon is
    // refused.
    const std::size_t colon = target.starts_with('[') ? target.find("]:") : target.find(':');
    if (colon != std::string_view::npos && colon != 0 && is_valid_host_field(target)) {
        return TargetForm::authority;
    }
    const std::optional<std::string_view> scheme = scheme_of(target);
    if (!scheme) {
        return TargetForm::malformed;
    }
    // Schemes other than http and https count as absolute without any look at the rest of the
    // target.
    if (is_http_scheme(*scheme)) {
        const std::string_view rest = target.substr(scheme->size() + 1);
        if (!rest.starts_with("//")) {
            return TargetForm::malformed;
        }
        // No user information: "@" is no character of a host.
        const std::optional<Authority> authority = parse_authority(split_authority(rest.substr(2)).first);
        if (!authority || authority->host.empty()) {
            return TargetForm::malformed;
        }
    }
    return TargetForm::absolute;
}

bool target_fits_method(TargetForm form, std::string_view method) {
    switch (form) {
        case TargetForm::authority: return method == "CONNECT";
        case TargetForm::asterisk: return method == "OPTIONS";
        case TargetForm::origin:
        case TargetForm::absolute: return method != "CONNECT";
        // Malformed falls out of the switch to false, so no method accepts it.
        case TargetForm::malformed: break;
    }
    return false;
}

std::optional<std::string> address_under_origin(std::string_view target, std::string_view origin) {
    const std::optional<std::string_view> scheme = scheme_of(target);
    const std::optional<std::string_view> own_scheme = scheme_of(origin);
    // The target and the origin must each carry a scheme followed by "//", and the two schemes
    // must match without regard to case.
    if (!scheme || !own_scheme || !same_ignoring_case(*scheme, *own_scheme) ||
        !target.substr(scheme->size() + 1).starts_with("//") ||
        !origin.substr(own_scheme->size() + 1).starts_with("//")) {
        return std::nullopt;
    }
    const auto [authority_text, rest] = split_authority(target.substr(scheme->size() + 3));
    const std::optional<Authority> authority = parse_authority(authority_text);
    const std::optional<Authority> own = parse_authority(split_authority(origin.substr(own_scheme->size() + 3)).first);
    if (!authority || !own || !same_ignoring_case(authority->host, own->host) ||
        authority->port.value_or(default_port(*scheme)) != own->port.value_or(default_port(*own_scheme))) {
        return std::nullopt;
    }
    std::string address(origin);
    if (!rest.starts_with('/')) {
        address += '/';
    }
    address += rest;
    return address;
}

}  // namespace veltanor
