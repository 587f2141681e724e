/*
 * Connects each web view's pages to the host's commands. install_command_bridge places the
 * key-bearing invoke script in the top frame and the relay in every frame's private world, then
 * routes the relay's channel messages to on_message. There each message becomes a Delivery and is
 * decoded. It is then put through the application's call check with the sender's origin and the
 * window label, and, when dispatched, run by run_group_command. The answer goes back at once or
 * later through a PendingReply. One BridgeEnd per view is shared by the message and load handlers.
 */
#include "src/shell/command_bridge.hpp"

#include "src/shell/application.hpp"
#include "src/shell/groups/event_listeners.hpp"
#include "src/shell/rules/bridge_call.hpp"
#include "src/shell/shell_command_groups.hpp"

#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include <deque>
#include <memory>
#include <optional>
#include <random>

namespace veltanor {

namespace {

// Must match in three places: the relay's window.webkit.messageHandlers lookup, the handler
// registration and the signal detail in install_command_bridge.
constexpr const char* channel_name = "veltanorIpc";
// The script world of the relays, where the channel is: no page script
// reaches it, so the origin a relay reports is its frame's own.
constexpr const char* channel_world = "veltanor-bridge";
using json = nlohmann::json;

// Per-view state handed to both signal handlers; window_label names the caller in the access check
// and keys the page's event listeners.
struct BridgeEnd {
    WebKitWebView* view;
    Application& application;
    std::string window_label;
};

// Replies to dropped calls are held, never sent: releasing one would settle
// the page's promise. The oldest are let go past a bound.
void withhold(WebKitScriptMessageReply* reply) {
    // Each held reply carries its own reference. With the bound at 4096, the 4097th withheld reply
    // makes the first one lose that reference and be released.
    static std::deque<WebKitScriptMessageReply*> held;
    held.push_back(webkit_script_message_reply_ref(reply));
    if (held.size() > 4096) {
        webkit_script_message_reply_unref(held.front());
        held.pop_front();
    }
}

// What arrives from a frame's relay: the call as JSON text, and the sending
// frame's origin as the relay saw it, out of the page's reach.
struct Delivery {
    DecodedCall call;
    std::string origin;
};

// A missing or non-string property leaves is_string false and returns empty text; the property
// value is a new reference, dropped before returning.
std::string string_property(JSCValue* object, const char* name, bool& is_string) {
    JSCValue* value = jsc_value_object_get_property(object, name);
    std::string text;
    is_string = jsc_value_is_string(value);
    if (is_string) {
        gchar* chars = jsc_value_to_string(value);
        text = chars;
        g_free(chars);
    }
    g_object_unref(value);
    return text;
}

Delivery read_delivery(JSCValue* message) {
    bool call_is_text = false;
    bool origin_is_text = false;
    std::string call = string_property(message, "call", call_is_text);
    std::string origin = string_property(message, "origin", origin_is_text);
    // A non-string origin arrives as empty text; on_message only uses the origin once the call has
    // decoded.
    if (!call_is_text) return {UnreadableCall{"the call could not be read: it is no text"}, origin};
    return {decode_bridge_call(call), origin};
}

// A CommandFailure becomes a rejected promise with its exact text; a JSON value is serialized and
// rebuilt as a script value in the given context.
void send_answer(WebKitScriptMessageReply* reply, JSCContext* context, const CommandAnswer& answer) {
    if (const auto* failure = std::get_if<CommandFailure>(&answer)) {
        webkit_script_message_reply_return_error_message(reply, failure->text.c_str());
        return;
    }
    JSCValue* value = jsc_value_new_from_json(context, std::get<json>(answer).dump().c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

// A reply kept, with the script context its value is made in, for a command
// that answers later.
struct PendingReply {
    // Takes its own references to the reply and the context, so both outlive on_message's return;
    // they are dropped when the last shared owner goes.
    PendingReply(WebKitScriptMessageReply* held_reply, JSCContext* held_context)
        : reply(webkit_script_message_reply_ref(held_reply)), context(JSC_CONTEXT(g_object_ref(held_context))) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
    WebKitScriptMessageReply* reply;
    JSCContext* context;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto& end = *static_cast<BridgeEnd*>(data);
    const Delivery delivery = read_delivery(message);
    // Undecodable calls are answered with the reason; a decoded result that is not a BridgeCall is
    // withheld and never answered.
    if (const auto* unreadable = std::get_if<UnreadableCall>(&delivery.call)) {
        webkit_script_message_reply_return_error_message(reply, unreadable->problem.c_str());
        return TRUE;
    }
    const auto* call = std::get_if<BridgeCall>(&delivery.call);
    if (!call) {
        withhold(reply);
        return TRUE;
    }
    // The frame that sent the call, not the window's top page: a frame of
    // another origin, or a sandboxed one, is never the host's own content.
    const std::string& origin = delivery.origin;
    const std::string& command = call->command;
    // The window label is passed for both label fields of the check request.
    const auto verdict =
        end.application.call_check().check({command, call->key, origin, end.window_label, end.window_label});
    // Only dispatch continues; dropped calls stay silent, while refusal and the two not-found
    // verdicts reject the page's promise with the check's error text.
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
    auto result =
        run_group_command(verdict.group, verdict.command, {end.application, end.window_label, call->arguments});
    // The message's own context, that of the relay's world, is where the answer value is built.
    JSCContext* context = jsc_value_get_context(message);
    if (auto* later = std::get_if<LaterAnswer>(&result)) {
        // Shared ownership lets the completion callback be copied freely while the reply stays
        // alive until the last copy goes.
        auto pending = std::make_shared<PendingReply>(reply, context);
        later->start([pending](const CommandAnswer& answer) { send_answer(pending->reply, pending->context, answer); });
    } else if (const auto* failure = std::get_if<CommandFailure>(&result)) {
        send_answer(reply, context, *failure);
    } else {
        send_answer(reply, context, std::get<json>(result));
    }
    return TRUE;
}

// A page's listeners end with it: the next page starts with none.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    // Cleared at commit, when the new document takes over; earlier load events leave the old
    // page's listeners in place.
    if (event == WEBKIT_LOAD_COMMITTED) forget_event_listeners_of(static_cast<BridgeEnd*>(data)->window_label);
}

}  // namespace

// Builds 32 hex digits, each from one random_device draw reduced modulo 16, so a key carries 128
// bits.
std::string new_invoke_key() {
    std::random_device source;
    static constexpr char digits[] = "0123456789abcdef";
    std::string key;
    for (int i = 0; i < 32; ++i) key += digits[source() % 16];
    return key;
}

// The channel name is spliced into the script text. Each call event's detail must be JSON holding
// an id and a call string; anything else is ignored without an answer. The reported origin is the
// full location.href taken at document start, or "null" for an opaque origin.
std::string relay_script() {
    return R"js((function () {
  "use strict";
  const channel = window.webkit.messageHandlers.)js" +
           std::string(channel_name) + R"js(;
  // Taken before any script of the page runs; an opaque origin (a sandboxed
  // frame) is sent as "null", and judged as another origin.
  const origin = self.origin === "null" ? "null" : location.href;
  const answer = (id, outcome) =>
    window.dispatchEvent(new CustomEvent("veltanor-ipc-reply", { detail: JSON.stringify({ id, ...outcome }) }));
  window.addEventListener("veltanor-ipc-call", (event) => {
    if (typeof event.detail !== "string") return;
    let id;
    let call;
    try {
      ({ id, call } = JSON.parse(event.detail));
    } catch (error) {
      return;
    }
    if (typeof call !== "string") return;
    channel.postMessage({ call, origin }).then(
      (value) => answer(id, { value: value === undefined ? null : value }),
      (error) => answer(id, { error: String((error && error.message) || error) }));
  });
})();
)js";
}

// The key is spliced unescaped into a string literal, which holds because new_invoke_key yields
// only hex digits. The script quits when the marker globals are absent or invoke already exists,
// so it needs the marker script to have run first.
std::string invoke_script(const std::string& invoke_key) {
    return R"js((function () {
  "use strict";
  const ipc = window.__VELTANOR_IPC__;
  const internals = window.__VELTANOR_INTERNALS__;
  if (!ipc || !internals || internals.invoke) return;
  const key = ")js" +
           invoke_key + R"js(";
  // A call is JSON text by the time it reaches the host. Nested some 30,000
  // levels deep the web view's copy crashes the page's process; no command
  // needs more than a few levels. A function or symbol has no JSON form, and
  // a lone UTF-16 surrogate is no Unicode text: each is refused here, with
  // an answer, rather than lost on the way.
  const deepest = 512;
  const wellFormed = (text) =>
    typeof text.isWellFormed === "function"
      ? text.isWellFormed()
      : !/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/.test(text);
  const problemOf = (message) => {
    const pending = [[message, 0]];
    while (pending.length > 0) {
      const [value, depth] = pending.pop();
      if (typeof value === "function" || typeof value === "symbol")
        return `the arguments hold a ${typeof value}, which has no JSON form`;
      if (typeof value === "string" && !wellFormed(value))
        return "the command or its arguments hold a lone UTF-16 surrogate";
      if (value === null || typeof value !== "object") continue;
      if (depth > deepest) return `the arguments nest deeper than ${deepest} levels`;
      for (const [name, child] of Object.entries(value)) {
        if (!wellFormed(name)) return "the command or its arguments hold a lone UTF-16 surrogate";
        pending.push([child, depth + 1]);
      }
    }
    return null;
  };
  // Calls go to this frame's relay, which adds the frame's origin.
  const waiting = new Map();
  let lastId = 0;
  window.addEventListener("veltanor-ipc-reply", (event) => {
    let reply;
    try {
      reply = JSON.parse(event.detail);
    } catch (error) {
      return;
    }
    const caller = waiting.get(reply.id);
    if (!caller) return;
    waiting.delete(reply.id);
    if ("error" in reply) caller.reject(new Error(reply.error));
    else caller.resolve(reply.value);
  });
  const post = (message) => {
    const problem = problemOf(message);
    if (problem) return Promise.reject(new Error(problem));
    let call;
    try {
      call = JSON.stringify(message);
    } catch (error) {
      return Promise.reject(error);
    }
    return new Promise((resolve, reject) => {
      const id = ++lastId;
      waiting.set(id, { resolve, reject });
      window.dispatchEvent(new CustomEvent("veltanor-ipc-call", { detail: JSON.stringify({ id, call }) }));
    });
  };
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

// Installs both scripts at document start, registers the channel in the relay's world and connects
// the handlers; call it once per content manager, since each call adds another copy of both
// scripts and another BridgeEnd.
void install_command_bridge(WebKitUserContentManager* scripts, WebKitWebView* view, Application& application,
                            const std::string& window_label) {
    WebKitUserScript* script =
        webkit_user_script_new(invoke_script(application.invoke_key()).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(scripts, script);
    webkit_user_script_unref(script);
    WebKitUserScript* relay =
        webkit_user_script_new_for_world(relay_script().c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, channel_world, nullptr, nullptr);
    webkit_user_content_manager_add_script(scripts, relay);
    webkit_user_script_unref(relay);
    // The with-reply handler is what makes the relay's postMessage return a promise that
    // on_message settles.
    webkit_user_content_manager_register_script_message_handler_with_reply(scripts, channel_name, channel_world);
    // Lives as long as the view's content manager.
    auto* end = new BridgeEnd{view, application, window_label};
    // The destroy notify on this connection is the only place the BridgeEnd is deleted.
    g_signal_connect_data(scripts, (std::string("script-message-with-reply-received::") + channel_name).c_str(),
                          G_CALLBACK(on_message), end,
                          [](gpointer data, GClosure*) { delete static_cast<BridgeEnd*>(data); }, GConnectFlags{});
    // Shares the same BridgeEnd without a destroy notify of its own.
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), end);
}

}  // namespace veltanor
