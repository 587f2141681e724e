// The host with a page observer: the program's own parts (context, shell,
// serving, set-up), plus a hook that waits for pages to load, runs a script in
// each and prints its JSON result on standard output, one line per step.
// Then it closes the window the way the user would, so the process ends with
// the program's own exit status. Every dialog the program opens is described
// once it is on screen, after "probe-dialog: ": its title, the window it
// belongs to, its texts as GTK laid them out (the font family of each run of
// Thai letters, glyphs no font had, whether a text is cut) and the centre of
// each button in the dialog's own coordinates, for a test to click.
//
// usage: veltanor-host-probe [--page-script SOURCE] [--within SECONDS] STEP...
//   STEP: [--load URI] (--expect | --expect-reload) ADDRESS-SUFFIX [--after-message TEXT] [--after-dialog]
//         --js FUNCTION-BODY
//   --expect-reload waits for a page load that finishes after the step began
//   (the page reloading on its own) instead of taking the page as it is.
//   The body runs as an async function; its return value is printed as JSON
//   after "probe-result: ".
//   A step's script runs as a user's action would: with a user gesture. To
//   watch a page untouched, --page-script places SOURCE in the top frame of
//   every page before its own scripts; it may post text messages with
//   window.webkit.messageHandlers.probe.postMessage(text), each printed after
//   "probe-message: " at once. --after-message holds the step's script back
//   until a message containing TEXT has come; --after-dialog until a dialog of
//   the program's has been described. The whole walk must end within
//   SECONDS (default 120), or the probe gives up with exit status 3.

#include "src/host/run.hpp"

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

struct Step {
    std::optional<std::string> load;
    std::string expect;
    bool after_new_load = false;
    std::optional<std::string> after_message;
    bool after_dialog = false;
    std::string script;
};

// Other programs on the session (the accessibility registry) may write to
// the same standard output; results carry this prefix.
constexpr const char* result_prefix = "probe-result: ";
constexpr const char* message_prefix = "probe-message: ";

std::vector<Step> steps;
std::size_t current = 0;
bool evaluating = false;
bool waiting_for_load = false;
std::optional<std::string> page_script;
std::vector<std::string> messages;
std::size_t dialogs_described = 0;
WebKitWebView* probed_view = nullptr;

bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void begin_step(WebKitWebView* view);
void evaluated(GObject* source, GAsyncResult* result, gpointer);

// Runs the current step's script once its page has finished loading.
void evaluate_when_loaded(WebKitWebView* view, bool just_finished = false) {
    if (evaluating || waiting_for_load || current >= steps.size() ||
        (!just_finished && webkit_web_view_is_loading(view)))
        return;
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri || !ends_with(uri, steps[current].expect)) return;
    if (const auto& awaited = steps[current].after_message;
        awaited && std::none_of(messages.begin(), messages.end(),
                                [&](const std::string& message) { return message.find(*awaited) != std::string::npos; }))
        return;
    if (steps[current].after_dialog && dialogs_described == 0) return;
    evaluating = true;
    webkit_web_view_call_async_javascript_function(view, steps[current].script.c_str(), -1, nullptr, nullptr,
                                                   nullptr, nullptr, evaluated, nullptr);
}

void evaluated(GObject* source, GAsyncResult* result, gpointer) {
    auto* view = WEBKIT_WEB_VIEW(source);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(view, result, &error);
    if (!value) {
        std::cout << result_prefix << "{\"scriptError\":" << "\"" << (error ? error->message : "unknown") << "\"}"
                  << std::endl;
        if (error) g_error_free(error);
    } else {
        char* json = jsc_value_to_json(value, 0);
        std::cout << result_prefix << (json ? json : "null") << std::endl;
        g_free(json);
        g_object_unref(value);
    }
    evaluating = false;
    ++current;
    begin_step(view);
}

void begin_step(WebKitWebView* view) {
    if (current == steps.size()) {
        GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
        gtk_window_close(GTK_WINDOW(window));
        return;
    }
    waiting_for_load = steps[current].after_new_load;
    if (steps[current].load)
        webkit_web_view_load_uri(view, steps[current].load->c_str());
    else
        evaluate_when_loaded(view);
}

void load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    waiting_for_load = false;
    evaluate_when_loaded(view, true);
}

void message_received(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    std::cout << message_prefix << text << std::endl;
    messages.emplace_back(text);
    g_free(text);
    evaluate_when_loaded(WEBKIT_WEB_VIEW(view));
}

// The page script and its message channel, on the view's own content manager.
void watch_pages(WebKitWebView* view) {
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    WebKitUserScript* script =
        webkit_user_script_new(page_script->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    g_signal_connect(manager, "script-message-received::probe", G_CALLBACK(message_received), view);
    webkit_user_content_manager_register_script_message_handler(manager, "probe");
}

gboolean load_failed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error, gpointer) {
    std::cerr << "host probe: loading " << uri << " failed: " << error->message << std::endl;
    return FALSE;
}

// ---- dialogs ----

constexpr const char* dialog_prefix = "probe-dialog: ";

bool is_thai(gunichar c) { return c >= 0x0e00 && c <= 0x0e7f; }

nlohmann::json describe_label(GtkLabel* label) {
    PangoLayout* layout = gtk_label_get_layout(label);
    const char* text = pango_layout_get_text(layout);
    std::set<std::string> thai_families;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        if (!run) continue;
        bool thai = false;
        for (const char* p = text + run->item->offset; p < text + run->item->offset + run->item->length;
             p = g_utf8_next_char(p))
            thai = thai || is_thai(g_utf8_get_char(p));
        if (!thai) continue;
        PangoFontDescription* font = pango_font_describe(run->item->analysis.font);
        thai_families.insert(pango_font_description_get_family(font));
        pango_font_description_free(font);
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    GtkAllocation box;
    gtk_widget_get_allocation(GTK_WIDGET(label), &box);
    return {{"text", text},
            {"thaiFamilies", thai_families},
            {"unknownGlyphs", pango_layout_get_unknown_glyphs_count(layout)},
            {"cut", pango_layout_is_ellipsized(layout) || width > box.width || height > box.height}};
}

void describe_children(GtkWidget* widget, GtkWidget* dialog, nlohmann::json& out) {
    if (!gtk_widget_get_visible(widget)) return;
    if (GTK_IS_BUTTON(widget)) {
        GtkAllocation box;
        gtk_widget_get_allocation(widget, &box);
        int x = 0;
        int y = 0;
        gtk_widget_translate_coordinates(widget, dialog, box.width / 2, box.height / 2, &x, &y);
        const char* label = gtk_button_get_label(GTK_BUTTON(widget));
        out["buttons"].push_back({{"label", label ? label : ""}, {"x", x}, {"y", y}});
        return;
    }
    if (GTK_IS_LABEL(widget) && *gtk_label_get_text(GTK_LABEL(widget)))
        out["texts"].push_back(describe_label(GTK_LABEL(widget)));
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child; child = child->next)
            describe_children(GTK_WIDGET(child->data), dialog, out);
        g_list_free(children);
    }
}

gboolean describe_new_dialogs(gpointer) {
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* window = GTK_WIDGET(item->data);
        if (!GTK_IS_DIALOG(window) || !gtk_widget_get_mapped(window) || g_object_get_data(G_OBJECT(window), dialog_prefix))
            continue;
        g_object_set_data(G_OBJECT(window), dialog_prefix, window);
        GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(window));
        const char* title = gtk_window_get_title(GTK_WINDOW(window));
        const char* parent_title = parent ? gtk_window_get_title(parent) : nullptr;
        nlohmann::json out = {{"title", title ? title : ""},
                              {"modal", gtk_window_get_modal(GTK_WINDOW(window)) != FALSE},
                              {"parent", parent_title ? nlohmann::json(parent_title) : nlohmann::json()},
                              {"texts", nlohmann::json::array()},
                              {"buttons", nlohmann::json::array()}};
        describe_children(window, window, out);
        std::cout << dialog_prefix << out.dump() << std::endl;
        ++dialogs_described;
        if (probed_view) evaluate_when_loaded(probed_view);
    }
    g_list_free(windows);
    return G_SOURCE_CONTINUE;
}

// Generous: the callers' whole walks take about 20 s on a quiet machine,
// several times that when the test suite shares a busy one.
unsigned walk_seconds = 120;

gboolean give_up(gpointer) {
    std::cerr << "host probe: step " << current << " did not complete in time" << std::endl;
    std::_Exit(3);
}

}  // namespace

int main(int argc, char** argv) {
    Step step;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--page-script") page_script = argv[i + 1];
        else if (flag == "--within") walk_seconds = static_cast<unsigned>(std::stoul(argv[i + 1]));
        else if (flag == "--after-message") step.after_message = argv[i + 1];
        else if (flag == "--load") step.load = argv[i + 1];
        else if (flag == "--after-dialog") {
            step.after_dialog = true;
            --i;  // takes no value
        }
        else if (flag == "--expect" || flag == "--expect-reload") {
            step.expect = argv[i + 1];
            step.after_new_load = flag == "--expect-reload";
        } else if (flag == "--js") {
            step.script = argv[i + 1];
            steps.push_back(step);
            step = {};
        } else {
            std::cerr << "host probe: unknown argument " << flag << std::endl;
            return 2;
        }
    }
    auto parts = veltanor::host_parts();
    parts.shell.web_view_created = [](veltanor::Application&, WebKitWebView* view) {
        probed_view = view;
        g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), nullptr);
        g_signal_connect(view, "load-failed", G_CALLBACK(load_failed), nullptr);
        if (page_script) watch_pages(view);
        g_timeout_add_seconds(walk_seconds, give_up, nullptr);
        g_timeout_add(100, describe_new_dialogs, nullptr);
    };
    veltanor::run_with(std::move(parts));
}
