#pragma once
// A fixture store shaped like the site: the root page, the landing and
// module pages, a recording, a picture, the flags, a script, a style sheet,
// the lesson file, a font and the key with a space.

#include <string>
#include <vector>

#include "src/serving/asset_response.hpp"
#include "tests/store/support/fixture_site.hpp"

namespace veltanor::testing {

inline constexpr std::string_view host_origin = "veltanor://veltanor.localhost";

inline const std::string root_page = "<!DOCTYPE html>\n<title>Vel Tanor</title>\n";
inline const std::string landing_page = "<!DOCTYPE html>\n<title>landing</title>\n<script src=\"js/audio.js\"></script>\n";
inline const std::string module1_page = "<!DOCTYPE html>\n<title>module 1</title>\n";
inline const std::string score_bell = std::string("ID3\x04\x00", 5) + "bell";
inline const std::string spaced_recording = std::string("\xFF\xFB\x90\x00", 4) + "please type the word";
inline const std::string picture = std::string("RIFF\x10\x00\x00\x00WEBPVP8 ", 16);
// Opens like an HTML comment: typed by its extension only.
inline const std::string flag = "<!-- flag -->\n<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>\n";
inline const std::string script = "window.AudioManager = {};\n";
inline const std::string style = "body { margin: 0; }\n";
inline const std::string lesson = "{\"words\": []}\n";
inline const std::string font = std::string("wOF2\x00\x01\x00\x00", 8) + "font";
inline const std::string icon = std::string("\x89PNG\r\n\x1a\n", 8);

// The value of the response header `name`, or "<absent>".
inline std::string header(const AssetResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers) {
        if (key == name) {
            return value;
        }
    }
    return "<absent>";
}

inline std::vector<FixtureFile> site_like_files() {
    return {{"/index.html", root_page},
            {"/development/index.html", landing_page},
            {"/development/module1.html", module1_page},
            {"/development/audio/sounds/score-bell.mp3", score_bell},
            {"/development/audio/teacher/typing/please-type-the word.mp3", spaced_recording},
            {"/development/images/words/ant.webp", picture},
            {"/development/images/flags/en.svg", flag},
            {"/development/images/flags/th.svg", flag},
            {"/development/js/audio.js", script},
            {"/development/css/module1.css", style},
            {"/development/data/lesson-001.json", lesson},
            {"/development/audio/learner/notes.txt", "recorded at home\n"},
            {"/fonts/Fredoka.woff2", font},
            {"/development/icons/icon.png", icon}};
}

}  // namespace veltanor::testing
