#pragma once
// One client connection of the loopback server: requests read and answered
// in turn while the client keeps the connection, each within its deadlines.

#include <boost/asio/ip/tcp.hpp>
#include <functional>

#include "src/devserver/loopback_server.hpp"

namespace veltanor {

// Answers on `socket` until the connection ends, then calls `on_closed`.
// `handler` and `limits` must outlive the connection.
void serve_connection(boost::asio::ip::tcp::socket socket, const RequestHandler& handler, const ServerLimits& limits,
                      std::function<void()> on_closed);

// Sends `response` (a refusal without body) on a descriptor without waiting,
// and closes it.
void turn_away(int descriptor, const AssetResponse& response);

}  // namespace veltanor
