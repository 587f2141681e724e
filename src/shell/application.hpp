#pragma once
// The shell's application: built from the AppContext on the main thread, it
// owns the event loop, the windows and their web views. Set-up happens on the
// loop's first turn (the configured windows, then the asset source's attach,
// then the set-up hook); the process ends with status 0 from inside the loop
// once the last window has closed and WebKit has written out the pages' storage.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <memory>

#include "context/access/call_check.hpp"
#include "context/access/command_groups.hpp"
#include "context/app_context.hpp"
#include "src/shell/learner_records/kept_local_storage.hpp"

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace veltanor {

class Application;

// A set-up hook's failure, reported as "Failed to setup app: <text>".
struct SetupError {
    std::string text;
};
using SetupHook = std::function<std::optional<SetupError>(Application&)>;

// What the shell asks of its surroundings. The program uses the defaults; the
// host's tests replace single members to provoke a failure or to observe.
struct ShellServices {
    // Whether the web view runtime is installed; looked up when the event
    // loop is created, acted on when a web view is created.
    std::function<bool()> web_view_runtime_present;
    // Called once a window's web view exists, before it starts loading.
    std::function<void(Application&, WebKitWebView*)> web_view_created;
};

ShellServices default_shell_services();

struct AppWindow {
    std::string label;
    GtkWidget* window = nullptr;
    WebKitWebView* web_view = nullptr;
};

class Application : public AttachingApplication {
public:
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the event loop on the main thread, or, when the program already
    // runs, brings its window forward and ends with status 0; never returns.
    [[noreturn]] void run();

    const AppContext& context() const { return context_; }
    const std::vector<std::string>& arguments() const { return arguments_; }
    const CommandGroupRegistry& command_groups() const { return groups_; }
    const std::vector<std::string>& command_group_order() const { return group_order_; }
    const std::map<std::string, AppWindow, std::less<>>& windows() const { return windows_; }
    const CallCheck& call_check() const { return *call_check_; }
    const std::string& invoke_key() const { return invoke_key_; }

private:
    friend class ApplicationBuilder;
    Application(AppContext context, SetupHook setup, ShellServices services);

    void register_command_group(const std::string& name);
    void set_up();
    void create_window(const WindowRecord& record);
    void forget_window(GtkWidget* window);
    [[noreturn]] void end();
    std::string product_title() const;

    void activated();
    void present_windows();
    bool gave_up_identifier();
    void start_again();

    static int first_turn(void* self);
    [[noreturn]] static int last_window_gone(void* self);
    static void activate(GtkApplication* application, void* self);
    static void window_destroyed(GtkWidget* window, void* self);

    AppContext context_;
    SetupHook setup_;
    ShellServices services_;
    bool web_view_runtime_present_ = true;
    std::vector<std::string> arguments_;
    CommandGroupRegistry groups_;
    std::vector<std::string> group_order_;
    std::string invoke_key_;
    std::unique_ptr<CallCheck> call_check_;
    GtkApplication* gtk_application_ = nullptr;
    bool activated_ = false;
    // Another start came while the last window closed.
    bool start_again_at_end_ = false;
    WebKitWebContext* web_context_ = nullptr;
    std::optional<HandedOverStorage> local_storage_;
    std::map<std::string, AppWindow, std::less<>> windows_;
};

// Collects the application's settings before the context exists; only the
// set-up hook is ever set.
class ApplicationBuilder {
public:
    explicit ApplicationBuilder(ShellServices services = default_shell_services());
    ApplicationBuilder& setup(SetupHook hook);

    // Builds the application from the context: the fixed-runtime rule, the
    // event loop, the command groups. A failure is a fatal error with the
    // build-failure message.
    Application& build(AppContext context);

private:
    SetupHook setup_;
    ShellServices services_;
};

}  // namespace veltanor
