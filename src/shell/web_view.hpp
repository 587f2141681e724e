#pragma once
// The web view of a window and the web context all views share: the profile
// in the application's folders, the site on the host's own scheme, playback
// without a gesture, the microphone, the marker script, developer tools as
// the window record says (off in this program).

#include <filesystem>
#include <string>
#include <string_view>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace veltanor {

// Where the web view keeps its profile (local storage among it), so that the
// learner's progress survives a restart: a folder named after the
// application's identifier inside the user's data folder ($XDG_DATA_HOME,
// else ~/.local/share), its caches in the same name under the cache folder.
struct ProfileFolders {
    std::filesystem::path data;
    std::filesystem::path cache;
};

ProfileFolders profile_folders(std::string_view identifier);

// The language the pages are told is the user's, from the locale in force
// (once GTK has set it up); the web context hands them this one.
std::string page_language();

// A web context whose website data lives in `folders`.
WebKitWebContext* create_web_context(const ProfileFolders& folders);

struct WebViewOptions {
    std::string start_address;
    bool developer_tools = false;
    bool freeze_prototypes = false;
};

// A new view (floating reference, for a container to take); it has not
// started loading yet.
WebKitWebView* create_web_view(WebKitWebContext* context, const WebViewOptions& options);

// Starts loading the view's start address.
void open_start_address(WebKitWebView* view, const WebViewOptions& options);

}  // namespace veltanor
