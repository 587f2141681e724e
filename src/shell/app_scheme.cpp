/*
 * Connects the host scheme to the serving rules. WebKit calls handle_request on the main thread,
 * which copies the request's address, method and headers, takes a reference on the request, and
 * hands the copy to a worker that builds the response. The response returns to the main thread,
 * where finish wraps it in WebKit's response objects and the reference is dropped.
 */
#include "src/shell/app_scheme.hpp"

#include "context/app_context.hpp"
#include "src/serving/asset_request.hpp"
#include "src/shell/rules/host_origin.hpp"
#include "src/shell/worker_pool.hpp"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>

namespace veltanor {

namespace {

// What the handler reads of a request on the main thread, before the work
// moves to a worker.
struct ReadRequest {
    std::string address;
    std::string method = "GET";
    HeaderList headers;
};

ReadRequest read_request(WebKitURISchemeRequest* request) {
    ReadRequest read;
    // The full address: WebKit's path leaves the query out.
    read.address = webkit_uri_scheme_request_get_uri(request);
    if (const char* method = webkit_uri_scheme_request_get_http_method(request)) read.method = method;
    // A request without headers leaves the list empty.
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value)) read.headers.emplace_back(name, value);
    }
    return read;
}

void finish(WebKitURISchemeRequest* request, AssetResponse response) {
    using Body = std::vector<std::uint8_t>;
    // The body moves to the heap and goes to GBytes without a copy; the free function deletes it
    // when the last reference to the bytes goes.
    auto* body = new Body(std::move(response.body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer data) { delete static_cast<Body*>(data); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    // The stream holds its own reference to the bytes and the response its own to the stream, so
    // the local references are dropped here.
    g_bytes_unref(bytes);
    g_object_unref(stream);

    webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), response.reason.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers) {
        // The media type goes both into the response and into its header set.
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
            webkit_uri_scheme_response_set_content_type(answer, value.c_str());
            soup_message_headers_set_content_type(headers, value.c_str(), nullptr);
        } else
            soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers over
    webkit_uri_scheme_request_finish_with_response(request, answer);
    g_object_unref(answer);
}

void handle_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& context = *static_cast<const AppContext*>(data);
    // The reference keeps the request alive across both thread hops until it is finished.
    g_object_ref(request);
    // read_request runs here on the main thread while the capture is built, so the worker sees
    // only copies; the context is captured by reference.
    run_on_worker([request, &context, read = read_request(request)] {
        const ServingSettings settings{host_origin, &context.configuration.app_settings.security_options};
        auto response =
            respond_to_request_text(read.address, read.method, read.headers, *context.asset_source, settings);
        // WebKit objects belong to the main thread: the answer goes back there.
        run_on_main_thread([request, response = std::move(response)]() mutable {
            finish(request, std::move(response));
            g_object_unref(request);
        });
    });
}

}  // namespace

void register_host_scheme(WebKitWebContext* web_context, const AppContext& context) {
    const std::string scheme(host_scheme);
    // The context goes in as untyped user data with no destroy function, so WebKit never frees it;
    // the handler only reads it through a const reference.
    webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), handle_request,
                                           const_cast<AppContext*>(&context), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace veltanor
