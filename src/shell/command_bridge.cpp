#include "src/shell/command_bridge.hpp"

#include "src/shell/application.hpp"
#include "src/shell/groups/event_listeners.hpp"
#include "src/shell/shell_command_groups.hpp"

#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include <deque>
#include <random>

namespace veltanor {

namespace {

constexpr const char* channel_name = "veltanorIpc";
using json = nlohmann::json;

struct BridgeEnd {
    WebKitWebView* view;
    Application& application;
    std::string window_label;
};

// Replies to dropped calls are held, never sent: releasing one would settle
// the page's promise. The oldest are let go past a bound.
void withhold(WebKitScriptMessageReply* reply) {
    static std::deque<WebKitScriptMessageReply*> held;
    held.push_back(webkit_script_message_reply_ref(reply));
    if (held.size() > 4096) {
        webkit_script_message_reply_unref(held.front());
        held.pop_front();
    }
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto& end = *static_cast<BridgeEnd*>(data);
    gchar* text = jsc_value_to_json(message, 0);
    const json call = json::parse(text ? text : "null", nullptr, false);
    g_free(text);
    if (!call.is_object() || !call.contains("cmd") || !call["cmd"].is_string() || !call.contains("key") ||
        !call["key"].is_string()) {
        withhold(reply);
        return TRUE;
    }
    const char* uri = webkit_web_view_get_uri(end.view);
    const std::string origin = uri ? uri : "";
    const std::string& command = call["cmd"].get_ref<const std::string&>();
    const auto verdict = end.application.call_check().check(
        {command, call["key"].get_ref<const std::string&>(), origin, end.window_label, end.window_label});
    switch (verdict.verdict) {
        case CallVerdict::dropped:
            withhold(reply);
            return TRUE;
        case CallVerdict::refused:
        case CallVerdict::plugin_not_found:
        case CallVerdict::command_not_found:
            webkit_script_message_reply_return_error_message(reply, verdict.error.c_str());
            return TRUE;
        case CallVerdict::dispatch:
            break;
    }
    const json arguments = call.contains("args") ? call["args"] : json::object();
    const auto result =
        run_group_command(verdict.group, verdict.command, {end.application, end.window_label, arguments});
    if (const auto* failure = std::get_if<CommandFailure>(&result)) {
        webkit_script_message_reply_return_error_message(reply, failure->text.c_str());
    } else {
        JSCValue* value =
            jsc_value_new_from_json(jsc_value_get_context(message), std::get<json>(result).dump().c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
    }
    return TRUE;
}

// A page's listeners end with it: the next page starts with none.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) forget_event_listeners_of(static_cast<BridgeEnd*>(data)->window_label);
}

}  // namespace

std::string new_invoke_key() {
    std::random_device source;
    static constexpr char digits[] = "0123456789abcdef";
    std::string key;
    for (int i = 0; i < 32; ++i) key += digits[source() % 16];
    return key;
}

std::string invoke_script(const std::string& invoke_key) {
    return R"js((function () {
  "use strict";
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.)js" +
           std::string(channel_name) + R"js(;
  const ipc = window.__VELTANOR_IPC__;
  const internals = window.__VELTANOR_INTERNALS__;
  if (!channel || !ipc || !internals || internals.invoke) return;
  const key = ")js" + invoke_key + R"js(";
  // The web view copies a message to the host as it is posted. Nested some
  // 30,000 levels deep the copy crashes the page's process, past 40,000 it is
  // dropped unanswered; no command needs more than a few levels.
  const deepest = 512;
  const nestsTooDeep = (message) => {
    const pending = [[message, 0]];
    while (pending.length > 0) {
      const [value, depth] = pending.pop();
      if (depth > deepest) return true;
      for (const child of Array.isArray(value) ? value : Object.values(value))
        if (child !== null && typeof child === "object") pending.push([child, depth + 1]);
    }
    return false;
  };
  const post = (message) =>
    message !== null && typeof message === "object" && nestsTooDeep(message)
      ? Promise.reject(new Error(`the arguments nest deeper than ${deepest} levels`))
      : channel.postMessage(message);
  Object.defineProperty(ipc, "postMessage", { value: post });
  const invoke = (cmd, args = {}) => post({ cmd: String(cmd), key, args });
  // Event listeners of this page, by the number the host gave each.
  const handlers = new Map();
  const listen = async (event, handler) => {
    const id = await invoke("plugin:event|listen", { event });
    handlers.set(id, { event, handler });
    return () => {
      handlers.delete(id);
      return invoke("plugin:event|unlisten", { event, eventId: id });
    };
  };
  // Called by the host with an emitted event.
  const dispatchEvent = (message) => {
    for (const [id, listener] of handlers) {
      if (listener.event !== message.event) continue;
      try {
        listener.handler({ event: message.event, id, payload: message.payload });
      } catch (error) {
        console.error(error);
      }
    }
  };
  for (const [name, value] of Object.entries({ invoke, listen, dispatchEvent }))
    Object.defineProperty(internals, name, { value });
})();
)js";
}

void install_command_bridge(WebKitUserContentManager* scripts, WebKitWebView* view, Application& application,
                            const std::string& window_label) {
    WebKitUserScript* script =
        webkit_user_script_new(invoke_script(application.invoke_key()).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(scripts, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(scripts, channel_name, nullptr);
    // Lives as long as the view's content manager.
    auto* end = new BridgeEnd{view, application, window_label};
    g_signal_connect_data(scripts, (std::string("script-message-with-reply-received::") + channel_name).c_str(),
                          G_CALLBACK(on_message), end,
                          [](gpointer data, GClosure*) { delete static_cast<BridgeEnd*>(data); }, GConnectFlags{});
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), end);
}

}  // namespace veltanor
