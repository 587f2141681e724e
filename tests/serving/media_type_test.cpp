#include <gtest/gtest.h>

#include "src/serving/media_type.hpp"
#include "tests/store/support/fixture_site.hpp"

namespace veltanor::testing {
namespace {

struct TypeCase {
    std::string body;
    std::string path;
    std::string expected;
};

TEST(MediaType, SignaturesFirstThenTheExtensionTableThenHtml) {
    using namespace std::string_literals;
    const std::vector<TypeCase> cases = {
        // HTML openings: any case, after white space, followed by a blank or ">".
        {"<!DOCTYPE html>", "a.js", "text/html"},
        {" \t\r\n\f<html lang=en>", "x", "text/html"},
        {"<BODY>", "a.json", "text/html"},
        {"<!-- note -->", "a.css", "text/html"},
        {"<br>", "a.bin", "text/html"},
        {"<bx>", "a.css", "text/css"},          // "<B" then a letter is no opening
        {"<br/>", "a.css", "text/css"},         // nor is "/" after the name
        {"<p", "a.css", "text/css"},            // the terminating byte is required
        {"<?xml version=\"1.0\"?>", "a.json", "text/xml"},
        // The shipped binary kinds.
        {"ID3\x04"s, "a.mp3", "audio/mpeg"},
        {"\xFF\xFB\x90"s, "a.mp3", "audio/mpeg"},
        {"RIFF\0\0\0\0WEBPVP8 "s, "a.webp", "image/webp"},
        {"xxxxxxxxWEBP"s, "a", "image/webp"},  // only bytes 8 to 11 are looked at
        {"\x89PNG\r\n"s, "a.png", "image/png"},
        {"wOF2\0\1\0\0"s, "a.woff2", "application/font-woff"},
        {"wOF2\0\0\0\0"s, "a.woff2", "text/html"},
        {"\0\1\0\0\0"s, "a.ttf", "application/font-sfnt"},
        // An MP3 that matches no signature: "mp3" is not in the table.
        {"\x00\x00\x00"s, "a.mp3", "text/html"},
        // No signature: by extension, exactly and case-sensitively.
        {"window.x = 1;", "development/js/audio.js", "text/javascript"},
        {"export {};", "m.mjs", "text/javascript"},
        {"body{}", "a.css", "text/css"},
        {"a{}", "a.less", "text/css"},
        {"a{}", "a.sass", "text/css"},
        {"a{}", "a.styl", "text/css"},
        {"a,b", "a.csv", "text/csv"},
        {"hello", "a.html", "text/html"},
        {"....", "favicon.ico", "image/vnd.microsoft.icon"},
        {"{}", "lesson-001.json", "application/json"},
        {"{}", "a.jsonld", "application/ld+json"},
        {"....", "a.mp4", "video/mp4"},
        {"....", "a.bin", "application/octet-stream"},
        {"{\\rtf1", "a.rtf", "application/rtf"},
        {"notes", "notes.txt", "text/plain"},
        {"x", "a.JS", "text/html"},
        {"x", "archive.tar.gz", "text/html"},
        {"x", "Makefile", "text/html"},
        {"x", "js", "text/javascript"},  // no "." at all: the whole path is compared
        {"x", "", "text/html"},
        {"", "a.css", "text/css"},
        // A plain-text sniff is not taken: the extension decides.
        {"\xEF\xBB\xBFwindow.x = 1;"s, "a.js", "text/javascript"},
        {"\xEF\xBB\xBF{}"s, "a.json", "application/json"},
        {"\xFF\xFEh\0"s, "a", "text/html"},
        // Paths ending in ".svg" skip the signatures (exactly, lower case).
        {"<!-- flag --><svg/>", "images/flags/en.svg", "image/svg+xml"},
        {"<!DOCTYPE html>", "missing.svg", "image/svg+xml"},
        {"<!-- flag --><svg/>", "flag.SVG", "text/html"},
    };
    for (const TypeCase& c : cases) {
        EXPECT_EQ(media_type_for(bytes_of(c.body), c.path), c.expected) << "path \"" << c.path << "\"";
    }
}

// The development server types the file it serves, by the same rules, with
// the registered font types.
TEST(MediaType, ServedFilesGetTheRegisteredFontTypes) {
    using namespace std::string_literals;
    const std::vector<TypeCase> cases = {
        {"wOF2\0\1\0\0"s, "/fonts/Andika-Regular.woff2", "font/woff2"},
        {"wOFF\0\1\0\0"s, "/fonts/a.woff", "font/woff"},
        {"\0\1\0\0\0"s, "/development/fonts/a.ttf", "font/ttf"},
        {"OTTO\0"s, "/fonts/a.otf", "font/otf"},
        // Every other kind as media_type_for gives it.
        {"<!DOCTYPE html>", "/index.html", "text/html"},
        {"<!-- flag --><svg/>", "/development/images/flags/en.svg", "image/svg+xml"},
        {"ID3\x04"s, "/development/audio/sounds/score-bell.mp3", "audio/mpeg"},
        {"window.x = 1;", "/development/js/audio.js", "text/javascript"},
    };
    for (const TypeCase& c : cases) {
        EXPECT_EQ(served_file_media_type(bytes_of(c.body), c.path), c.expected) << "key \"" << c.path << "\"";
    }
}

}  // namespace
}  // namespace veltanor::testing
