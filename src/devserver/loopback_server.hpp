#pragma once
// A small HTTP/1.1 server bound to 127.0.0.1 only, one thread a connection.

#include <cstdint>
#include <functional>
#include <string>

#include "src/devserver/http_request_head.hpp"
#include "src/serving/asset_response.hpp"

namespace veltanor {

using RequestHandler = std::function<AssetResponse(const HttpRequestHead&)>;

class LoopbackServer {
public:
    // Binds 127.0.0.1:`port` (0: a free port). Throws std::system_error on failure.
    explicit LoopbackServer(std::uint16_t port);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const { return port_; }
    // Answers connections until the process ends; `handler` must outlive it.
    [[noreturn]] void serve(const RequestHandler& handler);

private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace veltanor
