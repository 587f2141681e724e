#pragma once
// What a page may reach beyond its own document: where a link the user
// follows goes (the window, the user's default web browser, or nowhere), and
// which media requests are granted (audio capture, the microphone, asked by a
// page of the host's own origin, and nothing else).

#include <string_view>

namespace veltanor {

// Where a link the user follows, or a new window a page asks for, goes.
enum class FollowedLink {
    stays,    // the window handles it: the host's own pages, and the forms
              // the web view resolves in the page (about:, data:, blob:, javascript:)
    leaves,   // a web address (http, https) of another origin: the default browser
    refused,  // any other scheme or origin (ssh:, smb:, file:, mailto:, another
              // host of the host's scheme): neither the window nor the desktop
};

FollowedLink followed_link(std::string_view uri);

struct MediaRequest {
    bool audio = false;
    bool video = false;
    bool display = false;
};

// The rule itself: `page_uri` is the address of the page that asked.
bool grants_media_request(std::string_view page_uri, const MediaRequest& request);

}  // namespace veltanor
