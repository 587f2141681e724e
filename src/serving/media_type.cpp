/*
 * Chooses a response's media type from its body's leading bytes, falling back to the path's
 * extension and then to text/html. typed_by tries sniffed_type first, unless the path ends in
 * ".svg"; sniffed_type checks the HTML openings before the signature table. A plain-text sniff is
 * passed over so that the extension can name the text. The two public functions differ only in
 * which path they pass and whether fonts take their registered types.
 */
#include "src/serving/media_type.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace veltanor {
namespace {

constexpr std::string_view plain_text = "text/plain";

// Returns false when the body ends before offset plus the pattern's length, so short bodies never
// match; bytes are compared exactly.
bool starts_with_bytes(std::span<const std::uint8_t> body, std::size_t offset, std::string_view bytes) {
    if (body.size() < offset + bytes.size()) {
        return false;
    }
    return std::equal(bytes.begin(), bytes.end(), body.begin() + static_cast<std::ptrdiff_t>(offset),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::uint8_t upper(std::uint8_t byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<std::uint8_t>(byte - 'a' + 'A') : byte;
}

// An HTML opening after leading white space, its letters in any case, then a
// blank or ">".
bool looks_like_html(std::span<const std::uint8_t> body) {
    static constexpr std::array<std::string_view, 17> openings = {
        "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE",
        "<A", "<STYLE", "<TITLE", "<B", "<BODY", "<BR", "<P", "<!--"};
    std::size_t start = 0;
    while (start < body.size() && (body[start] == ' ' || body[start] == '\t' || body[start] == '\n' ||
                                   body[start] == '\f' || body[start] == '\r')) {
        ++start;
    }
    // Openings are tried in table order. For "  <body x", two blanks are skipped, "<B" fails
    // because 'O' follows it, and "<BODY" matches with a blank after it.
    for (std::string_view opening : openings) {
        const std::size_t end = start + opening.size();
        // At least one byte must follow the opening, so a body that is exactly "<HTML" is not
        // taken as HTML.
        if (body.size() <= end) {
            continue;
        }
        const bool same = std::equal(opening.begin(), opening.end(), body.begin() + static_cast<std::ptrdiff_t>(start),
                                     [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == upper(b); });
        if (same && (body[end] == ' ' || body[end] == '>')) {
            return true;
        }
    }
    return false;
}

struct Signature {
    std::size_t offset;
    std::string_view bytes;
    std::string_view media_type;
    // The registered type where the host's own is an older one (fonts, RFC 8081).
    std::string_view registered_type = {};
};

using namespace std::string_view_literals;

// First match wins.
constexpr std::array signatures = {
    Signature{0, "<?xml"sv, "text/xml"sv},
    Signature{0, "%PDF-"sv, "application/pdf"sv},
    Signature{0, "%!PS-Adobe-"sv, "application/postscript"sv},
    Signature{0, "\xFE\xFF"sv, plain_text},
    Signature{0, "\xFF\xFE"sv, plain_text},
    Signature{0, "\xEF\xBB\xBF"sv, plain_text},
    Signature{0, "GIF87a"sv, "image/gif"sv},
    Signature{0, "GIF89a"sv, "image/gif"sv},
    Signature{8, "WEBP"sv, "image/webp"sv},
    Signature{0, "\x89PNG"sv, "image/png"sv},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"sv},
    Signature{0, "ID3"sv, "audio/mpeg"sv},
    Signature{0, "\xFF\xFB"sv, "audio/mpeg"sv},
    Signature{0, "OggS\x00"sv, "application/ogg"sv},
    Signature{0, "fLaC"sv, "audio/flac"sv},
    Signature{0, "MThd\x00\x00\x00\x06"sv, "audio/midi"sv},
    Signature{0, "wOFF"sv, "application/font-woff"sv, "font/woff"sv},
    Signature{0, "wOF2\x00\x01\x00\x00"sv, "application/font-woff"sv, "font/woff2"sv},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "application/font-sfnt"sv, "font/ttf"sv},
    Signature{0, "OTTO"sv, "application/font-sfnt"sv, "font/otf"sv},
    Signature{0, "\x1F\x8B\x08"sv, "application/x-gzip"sv},
    Signature{0, "PK\x03\x04"sv, "application/zip"sv},
    Signature{0, "Rar!\x1A\x07"sv, "application/x-rar-compressed"sv},
    Signature{0, "\x00\x61\x73\x6D"sv, "application/wasm"sv},
};

// HTML wins over any signature. Otherwise the first matching signature decides, and its registered
// type is used only when asked for and present; no match gives nullopt.
std::optional<std::string_view> sniffed_type(std::span<const std::uint8_t> body, bool registered_fonts) {
    if (looks_like_html(body)) {
        return "text/html";
    }
    for (const Signature& signature : signatures) {
        if (starts_with_bytes(body, signature.offset, signature.bytes)) {
            return registered_fonts && !signature.registered_type.empty() ? signature.registered_type
                                                                          : signature.media_type;
        }
    }
    return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 16> extension_types = {{
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"bin", "application/octet-stream"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
}};

std::string_view typed_by(std::span<const std::uint8_t> body, std::string_view path, bool registered_fonts) {
    // A path ending in ".svg" is typed by its extension alone, whatever its body holds.
    if (!path.ends_with(".svg")) {
        // A body sniffed as plain text falls through to the extension: one starting with a text
        // byte-order mark and served as "data.csv" gets text/csv.
        if (const auto sniffed = sniffed_type(body, registered_fonts); sniffed && *sniffed != plain_text) {
            return *sniffed;
        }
    }
    const std::size_t dot = path.rfind('.');
    // The extension is what follows the last dot, compared case-sensitively; a path with no dot is
    // compared whole, so "css" alone gives text/css.
    const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
    for (const auto& [known, media_type] : extension_types) {
        if (extension == known) {
            return media_type;
        }
    }
    // An unknown or missing extension gives text/html.
    return "text/html";
}

}  // namespace

// Typed by the requested path, with the older font types.
std::string_view media_type_for(std::span<const std::uint8_t> body, std::string_view requested_path) {
    return typed_by(body, requested_path, false);
}

// Typed by the stored key, with the registered font types.
std::string_view served_file_media_type(std::span<const std::uint8_t> body, std::string_view served_key) {
    return typed_by(body, served_key, true);
}

}  // namespace veltanor
