/*
 * Vets outside request text byte by byte before it becomes an AssetRequest; text that fails is
 * answered with 400 rather than served.
 */
#include "src/serving/asset_request.hpp"

#include <algorithm>

namespace veltanor {
namespace {

// RFC 9110 token characters.
bool is_token(std::string_view text) {
    static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               extra.find(c) != std::string_view::npos;
    });
}

bool is_uri_text(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Only printable ASCII passes: space, DEL, control bytes and every byte above 0x7f are
        // refused.
        return byte > 0x20 && byte < 0x7f;
    });
}

bool is_header_value(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes above 0x7f pass, so header values may carry non-ASCII text; only control bytes
        // other than tab, and DEL, are refused.
        return byte == '\t' || (byte >= 0x20 && byte != 0x7f);
    });
}

}  // namespace

std::optional<AssetRequest> make_asset_request(std::string_view address, std::string_view method,
                                               const HeaderList& headers) {
    if (!is_uri_text(address) || !is_token(method)) {
        return std::nullopt;
    }
    // A single bad header refuses the whole request; an empty header list passes.
    for (const auto& [name, value] : headers) {
        if (!is_token(name) || !is_header_value(value)) {
            return std::nullopt;
        }
    }
    // Headers are kept in the given order, duplicates included.
    return AssetRequest{std::string(address), std::string(method), headers};
}

AssetResponse respond_to_request_text(std::string_view address, std::string_view method, const HeaderList& headers,
                                      const AssetSource& source, const ServingSettings& settings) {
    const std::optional<AssetRequest> request = make_asset_request(address, method, headers);
    if (!request) {
        return bad_request_response();
    }
    return respond_to_asset_request(*request, source, settings);
}

}  // namespace veltanor
