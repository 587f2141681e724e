#include "src/devserver/loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "src/devserver/http_response_text.hpp"

namespace veltanor {
namespace {

// Longer heads are refused rather than buffered without end.
constexpr std::size_t max_head_bytes = 64 * 1024;
constexpr int idle_seconds = 60;

[[noreturn]] void fail(const std::string& what, int socket = -1) {
    const int error = errno;
    if (socket >= 0) {
        ::close(socket);
    }
    throw std::system_error(error, std::generic_category(), what);
}

bool send_all(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Reads more bytes onto `buffer`; false when the peer closed, timed out or failed.
bool receive_more(int socket, std::string& buffer) {
    char chunk[16 * 1024];
    for (;;) {
        const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
}

void send_response(int socket, const AssetResponse& response, bool keep, bool with_body) {
    if (send_all(socket, http_response_head(response, keep)) && with_body) {
        send_all(socket, {reinterpret_cast<const char*>(response.body.data()), response.body.size()});
    }
}

// The length of a request body to skip, or nothing when it cannot be delimited.
std::optional<std::size_t> body_length(const HttpRequestHead& head) {
    if (head.header("Transfer-Encoding")) {
        return std::nullopt;  // no request here needs a chunked body
    }
    const std::optional<std::string_view> length = head.header("Content-Length");
    if (!length) {
        return 0;
    }
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), value);
    if (error != std::errc{} || end != length->data() + length->size()) {
        return std::nullopt;
    }
    return value;
}

void serve_connection(int socket, const RequestHandler& handler) {
    std::string buffer;
    for (;;) {
        std::size_t head_end;
        std::size_t separator = 4;
        while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (const std::size_t bare = buffer.find("\n\n"); bare != std::string::npos) {
                head_end = bare;
                separator = 2;
                break;
            }
            if (buffer.size() > max_head_bytes) {
                send_response(socket, bad_request_response(), false, false);
                return;
            }
            if (!receive_more(socket, buffer)) {
                return;
            }
        }
        const std::optional<HttpRequestHead> head = parse_request_head(std::string_view(buffer).substr(0, head_end));
        buffer.erase(0, head_end + separator);
        const std::optional<std::size_t> skip = head ? body_length(*head) : std::nullopt;
        if (!head || !skip) {
            send_response(socket, bad_request_response(), false, false);
            return;
        }
        while (buffer.size() < *skip) {
            if (!receive_more(socket, buffer)) {
                return;
            }
        }
        buffer.erase(0, *skip);

        const AssetResponse response = handler(*head);
        const bool keep = head->keeps_connection() && response.status != 400;
        send_response(socket, response, keep, head->method != "HEAD");
        if (!keep) {
            return;
        }
    }
}

}  // namespace

LoopbackServer::LoopbackServer(std::uint16_t port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        fail("socket");
    }
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never any other interface
    address.sin_port = htons(port);
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        fail("bind 127.0.0.1:" + std::to_string(port), listener_);
    }
    if (::listen(listener_, SOMAXCONN) != 0) {
        fail("listen", listener_);
    }
    socklen_t length = sizeof address;
    if (::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        fail("getsockname", listener_);
    }
    port_ = ntohs(address.sin_port);
}

LoopbackServer::~LoopbackServer() {
    if (listener_ >= 0) {
        ::close(listener_);
    }
}

void LoopbackServer::serve(const RequestHandler& handler) {
    for (;;) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) {
                continue;
            }
            fail("accept");
        }
        const timeval idle{idle_seconds, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
        std::thread([connection, &handler] {
            serve_connection(connection, handler);
            ::close(connection);
        }).detach();
    }
}

}  // namespace veltanor
