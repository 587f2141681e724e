/*
 * Maps a request path to a stored file by decoding it and trying fixed candidate keys in turn.
 * Pages go through the content policy when one is configured, and the body is labelled with a
 * media type.
 */
#include "src/serving/asset_resolver.hpp"

#include <array>

#include "src/serving/asset_key.hpp"
#include "src/serving/content_policy.hpp"
#include "src/serving/media_type.hpp"
#include "src/serving/text_decoding.hpp"

namespace veltanor {
namespace {

std::string decoded_path(std::string_view request_path) {
    // Only one trailing slash is dropped: "/docs/" becomes "docs", while "/" becomes empty and so
    // "index.html".
    if (request_path.ends_with('/')) {
        request_path.remove_suffix(1);
    }
    std::string path = valid_utf8(percent_decode(request_path));
    if (path.empty()) {
        return "index.html";
    }
    if (path.front() == '/') {
        path.erase(0, 1);
    }
    return path;
}

std::vector<std::uint8_t> as_bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

}  // namespace

AssetResolution resolve_asset(std::string_view request_path, const AssetSource& source, const SecurityOptions* security,
                              MediaTyping typing) {
    const std::string path = decoded_path(request_path);
    // The root page is the last candidate, so for "docs" the keys are "/docs", "/docs.html",
    // "/docs/index.html" and "/index.html"; AssetNotFound is reached only when the root page
    // cannot be read either.
    const std::array<std::string, 4> candidates = {asset_key_for(path), asset_key_for(path + ".html"),
                                                   asset_key_for(path + "/index.html"), asset_key_for("index.html")};
    for (const std::string& key : candidates) {
        std::optional<std::vector<std::uint8_t>> file = source.read_asset(key);
        if (!file) {
            continue;
        }
        ResolvedAsset asset;
        // Whether a file is a page follows from the key found, not from the path asked for.
        if (key.ends_with(".html")) {
            std::string page = valid_utf8({reinterpret_cast<const char*>(file->data()), file->size()});
            if (security != nullptr && security->content_policy) {
                PolicedPage policed = apply_content_policy(page, *security->content_policy,
                                                           security->keep_policy_directives, source.script_hashes(key));
                page = std::move(policed.html);
                asset.content_policy = std::move(policed.header);
            }
            asset.body = as_bytes(page);
        } else {
            asset.body = std::move(*file);
        }
        // With by_requested_path the type is looked up from the decoded path, so a fallback to the
        // root page for "x.png" is typed with "x.png", not "/index.html"; by_served_file uses the
        // key actually read.
        asset.media_type = typing == MediaTyping::by_served_file ? served_file_media_type(asset.body, key)
                                                                 : media_type_for(asset.body, path);
        return asset;
    }
    return AssetNotFound{path};
}

}  // namespace veltanor
