#pragma once
// A small HTTP/1.1 server bound to 127.0.0.1 only, on Boost.Asio: a fixed
// pool of threads answers every connection, within the limits below.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "src/devserver/http_request_head.hpp"
#include "src/devserver/request_reader.hpp"
#include "src/serving/asset_response.hpp"

namespace veltanor {

using RequestHandler = std::function<AssetResponse(const HttpRequestHead&)>;

struct ServerLimits {
    RequestLimits request;
    // Places for open connections. A newcomer finding none free takes the
    // place of the connection that has waited longest on its client, which
    // is closed; it gets 503 only while every place is being answered.
    std::size_t max_connections = 128;
    // For the whole head and any body of each request, counting the wait for
    // it on a kept connection: a client that trickles its head is dropped.
    std::chrono::milliseconds request_deadline{30'000};
    // For the whole of each response: a client that does not read is dropped.
    std::chrono::milliseconds send_deadline{30'000};
    // How long accepting rests when no file descriptor is left.
    std::chrono::milliseconds accept_pause{100};
    unsigned threads = 4;
    // After a last answer, what the client still sends is read and dropped,
    // up to this much within the request deadline, before the connection
    // closes: closing on unread bytes resets it, and the client may lose the
    // answer (a 413 to a body it is still sending).
    std::uint64_t max_drained_bytes = 16 * 1024 * 1024;
};

class LoopbackServer {
public:
    // Binds 127.0.0.1:`port` (0: a free port). Throws std::system_error on failure.
    explicit LoopbackServer(std::uint16_t port, const ServerLimits& limits = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const { return port_; }
    // Answers connections on the limits' threads, this one among them, until
    // stop(); `handler` must outlive it.
    void serve(const RequestHandler& handler);
    // Ends serve() from any thread.
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
    std::uint16_t port_ = 0;
};

}  // namespace veltanor
