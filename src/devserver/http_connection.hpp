#pragma once
// One client connection of the loopback server: requests read and answered
// in turn while the client keeps the connection, each within its deadlines.

#include <boost/asio/ip/tcp.hpp>
#include <functional>

#include "src/devserver/loopback_server.hpp"

namespace veltanor {

// What a connection tells the server's places of itself (connection_slots.hpp).
struct ConnectionReports {
    // It waits for a request from its client from now.
    std::function<void()> waiting_on_client;
    // Its answer waits for the client to take what was sent (the send buffer
    // is full), from now.
    std::function<void()> waiting_on_reader;
    // It has a whole request, or its answer moves on; false: its place is
    // gone, and it ends.
    std::function<bool()> answering;
    // It has ended.
    std::function<void()> closed;
};

// Answers on `socket` until the connection ends, telling `reports` as it
// goes. Returns what ends the connection early, from any thread.
// `handler` and `limits` must outlive the connection.
std::function<void()> serve_connection(boost::asio::ip::tcp::socket socket, const RequestHandler& handler,
                                       const ServerLimits& limits, ConnectionReports reports);

// Sends `response` (a refusal without body) on a descriptor without waiting,
// and closes it.
void turn_away(int descriptor, const AssetResponse& response);

}  // namespace veltanor
