#pragma once
// What a page may reach beyond its own document: which links leave the window
// for the user's default browser, and which media requests are granted (audio
// capture, the microphone, asked by a page of the host's own origin, and
// nothing else).

#include <string_view>

namespace veltanor {

// True when following `uri` must leave the window: an absolute address of
// another origin. Opaque addresses (about:, data:, blob:, javascript:) stay.
bool opens_outside(std::string_view uri);

struct MediaRequest {
    bool audio = false;
    bool video = false;
    bool display = false;
};

// The rule itself: `page_uri` is the address of the page that asked.
bool grants_media_request(std::string_view page_uri, const MediaRequest& request);

}  // namespace veltanor
