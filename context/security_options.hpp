#pragma once
// The security options of the served pages: content policy, the shell's
// handling of its directives, the asset protocol, the page pattern and the
// extra response headers. Part of the configuration; the serving rules read
// only this.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/seeded_hash_map.hpp"

namespace veltanor {

// A directive's sources: one text or a list of texts.
using PolicySources = std::variant<std::string, std::vector<std::string>>;
// A content security policy: one policy text, or directive name -> sources.
using ContentPolicy = std::variant<std::string, SeededHashMap<std::string, PolicySources>>;

// Either a switch (on: the shell adds no nonces or hashes to any directive) or
// the directives whose sources the shell leaves as configured.
using KeepPolicyDirectives = std::variant<bool, std::vector<std::string>>;

struct AllowDenyPaths {
    std::vector<std::filesystem::path> allowed;
    std::vector<std::filesystem::path> denied;
    bool operator==(const AllowDenyPaths&) const = default;
};
using AssetPathScope = std::variant<std::vector<std::filesystem::path>, AllowDenyPaths>;

struct AssetProtocolSettings {
    bool enabled = false;
    AssetPathScope scope = std::vector<std::filesystem::path>{};
    bool operator==(const AssetProtocolSettings&) const = default;
};

struct PlainPagePattern {
    bool operator==(const PlainPagePattern&) const = default;
};
struct IsolationPagePattern {
    std::filesystem::path folder;
    bool operator==(const IsolationPagePattern&) const = default;
};
using PagePattern = std::variant<PlainPagePattern, IsolationPagePattern>;

// One header's value: a text (sent unchanged), a list of texts (joined with
// ", ") or a map (entries "name value" joined with "; ").
using HeaderValue = std::variant<std::string, std::vector<std::string>, SeededHashMap<std::string, std::string>>;

inline constexpr std::size_t extra_header_count = 13;

// The header names, in slot order; the last is the shell's own header.
inline constexpr std::array<std::string_view, extra_header_count> extra_header_names = {
    "Access-Control-Allow-Credentials",
    "Access-Control-Allow-Headers",
    "Access-Control-Allow-Methods",
    "Access-Control-Expose-Headers",
    "Access-Control-Max-Age",
    "Cross-Origin-Embedder-Policy",
    "Cross-Origin-Opener-Policy",
    "Cross-Origin-Resource-Policy",
    "Permissions-Policy",
    "Service-Worker-Allowed",
    "Timing-Allow-Origin",
    "X-Content-Type-Options",
    "Veltanor-Custom-Header",
};

// Thirteen optional header values; values[i] belongs to extra_header_names[i].
struct ExtraHeaders {
    std::array<std::optional<HeaderValue>, extra_header_count> values;
    bool operator==(const ExtraHeaders&) const = default;
};

struct SecurityOptions {
    std::optional<ContentPolicy> content_policy;
    std::optional<ContentPolicy> alternate_content_policy;
    bool freeze_prototypes = false;
    KeepPolicyDirectives keep_policy_directives = false;
    AssetProtocolSettings asset_protocol;
    PagePattern page_pattern = PlainPagePattern{};
    std::vector<nlohmann::json> inline_capabilities;
    std::optional<ExtraHeaders> extra_headers;
    bool operator==(const SecurityOptions&) const = default;
};

// The comment header of the start-up script that freezes the base object
// prototype when freeze_prototypes is on.
inline constexpr std::string_view freeze_prototypes_script =
    "// Veltanor shell: freeze the base object prototype\nObject.freeze(Object.prototype)";

}  // namespace veltanor
