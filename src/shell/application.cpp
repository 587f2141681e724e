#include "src/shell/application.hpp"

#include "context/runtime_folder_rule.hpp"
#include "runtime/fatal_error.hpp"
#include "src/shell/app_scheme.hpp"
#include "src/shell/bundled_fonts.hpp"
#include "src/shell/command_bridge.hpp"
#include "src/shell/desktop_theme.hpp"
#include "src/shell/groups/event_listeners.hpp"
#include "src/shell/host_environment.hpp"
#include "src/shell/learner_records/profile_write_check.hpp"
#include "src/shell/learner_records/storage_notice.hpp"
#include "src/shell/learner_records/storage_writes_at_close.hpp"
#include "src/shell/learner_records/webkit_processes.hpp"
#include "src/shell/media_registry.hpp"
#include "src/shell/process_arguments.hpp"
#include "src/shell/rules/host_origin.hpp"
#include "src/shell/script_dialogs.hpp"
#include "src/shell/shell_command_groups.hpp"
#include "src/shell/shell_error.hpp"
#include "src/shell/web_process_recovery.hpp"
#include "src/shell/web_view.hpp"
#include "src/shell/web_view_runtime.hpp"
#include "src/shell/window.hpp"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>
#include <vector>

namespace veltanor {

namespace {

constexpr std::string_view build_failure_message = "error while running the application: ";
constexpr std::string_view setup_failure_message = "Failed to setup app: ";
constexpr std::string_view missing_runtime_error = "Could not find the webview runtime, make sure it is installed";
// How long the program waits at its end for WebKit to write out the pages'
// storage: with the page's own limit at its window's close, the whole close
// takes at most about 10 s.
constexpr std::chrono::seconds network_process_end_limit{5};

// The running executable's path, read once.
std::optional<std::filesystem::path> executable_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return path;
}

void apply_fixed_runtime_rule(const HostConfiguration& configuration) {
    const auto folder = fixed_runtime_folder_for(
        configuration.bundle_settings.windows_settings.runtime_install_mode, executable_path());
    if (!folder) return;
    const std::string name(fixed_runtime_variable);
    if (setenv(name.c_str(), folder->c_str(), 1) != 0)
        fatal_error("failed to set the environment variable " + name + " to \"" + folder->string() +
                    "\": " + std::strerror(errno));
}

std::string application_path_of(const WindowUrl& url) {
    if (const auto* path = std::get_if<AppPath>(&url)) return start_address_for(path->path);
    if (const auto* external = std::get_if<ExternalUrl>(&url)) return external->url;
    return std::get<CustomSchemeUrl>(url).url;
}

}  // namespace

ShellServices default_shell_services() { return {find_web_view_runtime, nullptr}; }

// ---- building ----

ApplicationBuilder::ApplicationBuilder(ShellServices services) : services_(std::move(services)) {}

ApplicationBuilder& ApplicationBuilder::setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
}

Application& ApplicationBuilder::build(AppContext context) {
    // The application lives until the process ends inside its loop.
    return *new Application(std::move(context), std::move(setup_), std::move(services_));
}

Application::Application(AppContext context, SetupHook setup, ShellServices services)
    : context_(std::move(context)), setup_(std::move(setup)), services_(std::move(services)) {
    apply_fixed_runtime_rule(context_.configuration);
    // The X11 window class and the Wayland application id are the
    // identifier, the installed desktop file's name, so that desktops match
    // the window to its launcher. Named before any thread starts: GStreamer's
    // start-up names a still unnamed program after its command line, and
    // from its own thread it could do so after this.
    const std::string identifier = context_.configuration.identifier;
    g_set_prgname(identifier.c_str());
    // Once the environment is complete (GStreamer reads it) and long before
    // WebKit's web process starts.
    refresh_media_registry_in_background();
    try {
        // The event loop, bound to this (the main) thread. GTK parses none of
        // the program's arguments.
        // Before GTK lays out any text, so its font map sees the face.
        add_bundled_fonts(*context_.asset_source);
        if (!gtk_init_check(nullptr, nullptr)) throw ShellError("failed to initialise GTK: cannot open the display");
        // GTK's start-up sets the class from the name, capitalised.
        gdk_set_program_class(identifier.c_str());
        if (services_.web_view_runtime_present) web_view_runtime_present_ = services_.web_view_runtime_present();
        // Menu picks reach the pages as events once a page has set a menu.
        for (const auto name : leading_command_groups) register_command_group(std::string(name));
        arguments_ = process_arguments();
        register_command_group(std::string(channel_group_name));
        invoke_key_ = new_invoke_key();
        call_check_ = std::make_unique<CallCheck>(context_.access_authority, groups_, host_local_origins(), invoke_key_);
        follow_desktop_theme();
        // Unique on the session bus under the identifier: two copies on one
        // profile would each keep their own view of the learner's records
        // and overwrite the other's.
        gtk_application_ = gtk_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
        g_signal_connect(gtk_application_, "activate", G_CALLBACK(&Application::activate), this);
    } catch (const std::exception& error) {
        fatal_error(std::string(build_failure_message) + error.what());
    }
}

void Application::register_command_group(const std::string& name) {
    initialise_command_group(name, plugin_settings_for(context_.configuration, name));
    groups_.register_group(name, implemented_commands(name));
    group_order_.push_back(name);
}

// ---- running ----

void Application::run() {
    // The first start registers the identifier and is activated itself; a
    // later one activates the first over the bus and returns at once. Without
    // a session bus the program runs on its own.
    const int status = g_application_run(G_APPLICATION(gtk_application_), 0, nullptr);
    // The primary never returns here: it ends inside its loop.
    if (!activated_) {
        if (status == 0) std::exit(0);
        // GLib has reported why registering failed.
        fatal_error("failed to register the application " + context_.configuration.identifier);
    }
    fatal_error("the event loop stopped unexpectedly");
}

void Application::activate(GtkApplication*, void* self) { static_cast<Application*>(self)->activated(); }

void Application::activated() {
    if (activated_) {
        present_windows();
        return;
    }
    activated_ = true;
    // The application lives until the process ends, windows or not.
    g_application_hold(G_APPLICATION(gtk_application_));
    g_idle_add_full(G_PRIORITY_HIGH, reinterpret_cast<GSourceFunc>(&Application::first_turn), this, nullptr);
}

// Another start of the program: its user wants this window. One that comes
// while the last window closes starts the program anew once it has ended.
void Application::present_windows() {
    bool presented = false;
    for (const auto& [label, open] : windows_) {
        if (is_closing(open.window)) continue;
        gtk_window_present(GTK_WINDOW(open.window));
        presented = true;
    }
    if (!presented) start_again_at_end_ = true;
}

int Application::first_turn(void* self) {
    static_cast<Application*>(self)->set_up();
    return G_SOURCE_REMOVE;
}

void Application::set_up() {
    std::optional<SetupError> failure;
    try {
        for (const auto& record : context_.configuration.app_settings.window_list)
            if (record.create) create_window(record);
    } catch (const std::exception& error) {
        failure = SetupError{error.what()};
    }
    if (!failure) {
        context_.asset_source->attach(*this);
        if (setup_) failure = setup_(*this);
    }
    if (failure) fatal_error(std::string(setup_failure_message) + failure->text);
}

void Application::create_window(const WindowRecord& record) {
    if (windows_.contains(record.label))
        throw ShellError("a window with the label \"" + record.label + "\" already exists");

    GtkWidget* window = veltanor::create_window(record, context_.default_window_icon);
    gtk_window_set_application(GTK_WINDOW(window), gtk_application_);
    if (!web_view_runtime_present_) {
        gtk_widget_destroy(window);
        show_missing_runtime_dialog();
        throw ShellError(std::string(missing_runtime_error));
    }
    // The first window's view opens the profile: its records are seen to first.
    std::optional<ProfileFolders> new_profile;
    std::optional<StartProblem> profile_problem;
    if (!web_context_) {
        new_profile = profile_folders(context_.configuration.identifier);
        if (auto problem = profile_write_problem_at_start(new_profile->data)) {
            log_cannot_save(*problem);
            profile_problem = StartProblem{StorageNoticeKind::cannot_save, std::move(*problem)};
        }
        local_storage_ = keep_local_storage_before_use(new_profile->data);
        local_storage_->writes_refused = profile_problem.has_value();
        // Records lost for good outweigh new ones not saved for now.
        if (local_storage_->trouble == RecordsTrouble::lost)
            profile_problem = StartProblem{StorageNoticeKind::records_lost, local_storage_->trouble_text};
        else if (local_storage_->trouble == RecordsTrouble::not_kept && !profile_problem)
            profile_problem = StartProblem{StorageNoticeKind::cannot_save, local_storage_->trouble_text};
        web_context_ = create_web_context(*new_profile);
        register_host_scheme(web_context_, context_);
    }
    const WebViewOptions options{application_path_of(record.url), record.devtools.value_or(false),
                                 context_.configuration.app_settings.security_options.freeze_prototypes};
    WebKitWebView* view = create_web_view(web_context_, options);
    install_command_bridge(webkit_web_view_get_user_content_manager(view), view, *this, record.label);
    install_web_process_recovery(view);
    install_script_dialogs(view, product_title());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    settle_storage_writes_before_close(window, view);
    windows_.emplace(record.label, AppWindow{record.label, window, view});
    g_signal_connect(window, "destroy", G_CALLBACK(&Application::window_destroyed), this);

    if (services_.web_view_created) services_.web_view_created(*this, view);
    open_start_address(view, options);
    show_window(window, record);
    if (new_profile)
        watch_profile_writes(GTK_WINDOW(window), new_profile->data, product_title(), std::move(profile_problem));
}

std::string Application::product_title() const {
    return context_.configuration.product_name.value_or(context_.package_metadata.name);
}

void Application::window_destroyed(GtkWidget* window, void* self) {
    static_cast<Application*>(self)->forget_window(window);
}

void Application::forget_window(GtkWidget* window) {
    std::erase_if(windows_, [window](const auto& entry) {
        if (entry.second.window != window) return false;
        forget_event_listeners_of(entry.first);
        return true;
    });
    // With no window left the application exits; nothing prevents it.
    if (!windows_.empty()) return;
    // The web view still runs: it goes with its window once this returns.
    if (local_storage_) note_local_storage_at_close(*local_storage_);
    g_idle_add(&Application::last_window_gone, this);
}

int Application::last_window_gone(void* self) { static_cast<Application*>(self)->end(); }

void Application::end() {
    // Without a view, the context ends its network session: WebKit's network
    // process writes out what the pages stored last and ends. Only then is
    // the kept copy of local storage complete.
    const std::vector<pid_t> network_processes = webkit_network_processes();
    if (web_context_) g_object_unref(std::exchange(web_context_, nullptr));
    if (!wait_for_processes_to_end(network_processes, network_process_end_limit))
        std::cerr << "local storage: WebKit's network process did not end within " << network_process_end_limit.count()
                  << " s and was stopped; its newest records may be missing from the copy" << std::endl;
    // None writes once the copy is taken, however it hangs; each is ended
    // only after the main loop's last turn, which still has calls to answer.
    freeze_webkit_processes();
    if (local_storage_) keep_local_storage_after_use(*local_storage_);
    const bool again = gave_up_identifier() && start_again_at_end_;
    // None outlives the program.
    end_webkit_processes();
    if (again) start_again();
    std::exit(0);
}

// Lets the next start be the program itself rather than a call to this one,
// which is ending. Calls that came before are handled first: a start among
// them sets start_again_at_end_.
bool Application::gave_up_identifier() {
    GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(gtk_application_));
    if (!bus) return true;
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "ReleaseName", g_variant_new("(s)", context_.configuration.identifier.c_str()),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!reply) {
        std::cerr << "failed to give up the name " << context_.configuration.identifier << ": " << error->message
                  << std::endl;
        g_error_free(error);
        return false;
    }
    g_variant_unref(reply);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return true;
}

// The program again, in this process, as a new start: its window opens.
void Application::start_again() {
    forget_host_environment();
    std::vector<char*> argv;
    for (const std::string& argument : process_arguments()) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // By its path, so that the process keeps its name.
    const auto executable = executable_path();
    execv(executable && std::filesystem::exists(*executable) ? executable->c_str() : "/proc/self/exe", argv.data());
    std::cerr << "failed to start the program again: " << std::strerror(errno) << std::endl;
}

}  // namespace veltanor
