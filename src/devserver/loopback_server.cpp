#include "src/devserver/loopback_server.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "src/devserver/connection_slots.hpp"
#include "src/devserver/http_connection.hpp"

namespace veltanor {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

[[noreturn]] void fail(const std::string& what, const boost::system::error_code& error) {
    throw std::system_error(error.value(), std::generic_category(), what);
}

bool out_of_descriptors(const boost::system::error_code& error) {
    return error == boost::system::errc::too_many_files_open ||
           error == boost::system::errc::too_many_files_open_in_system;
}

const AssetResponse service_unavailable{503, "Service Unavailable", {}, {}};

}  // namespace

struct LoopbackServer::State {
    explicit State(const ServerLimits& chosen) : limits(chosen), places(chosen.max_connections) {}
    ~State() {
        if (spare_descriptor >= 0) {
            ::close(spare_descriptor);
        }
    }

    void accept();
    void on_accepted(tcp::socket socket);
    bool turn_away_with_spare();
    std::optional<std::function<void()>> take_place(ConnectionSlots::Id id);
    ConnectionReports reports_of(ConnectionSlots::Id id);

    // Declared in this order so that the connections the io_context still
    // holds when it goes can give their places back and read their limits.
    ServerLimits limits;
    std::mutex places_mutex;
    // Under places_mutex: the places, and what ends each connection holding one.
    ConnectionSlots places;
    std::unordered_map<ConnectionSlots::Id, std::function<void()>> enders;
    ConnectionSlots::Id next_id = 0;  // only while accepting
    const RequestHandler* handler = nullptr;
    // Held back so that a client can still be answered when no descriptor is left.
    int spare_descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    net::io_context io;
    tcp::acceptor acceptor{io};
    net::steady_timer pause{io};
};

void LoopbackServer::State::accept() {
    acceptor.async_accept(net::make_strand(io), [this](const boost::system::error_code& error, tcp::socket socket) {
        if (error == net::error::operation_aborted) {
            return;
        }
        if (!error) {
            on_accepted(std::move(socket));
        } else if (error != net::error::connection_aborted && !(out_of_descriptors(error) && turn_away_with_spare())) {
            // Accepting again at once would fail again at once: rest first,
            // while open connections end and give their descriptors back.
            pause.expires_after(limits.accept_pause);
            pause.async_wait([this](const boost::system::error_code& waited) {
                if (!waited) {
                    accept();
                }
            });
            return;
        }
        accept();
    });
}

void LoopbackServer::State::on_accepted(tcp::socket socket) {
    const ConnectionSlots::Id id = next_id++;
    const std::optional<std::function<void()>> end_displaced = take_place(id);
    if (!end_displaced) {
        turn_away(socket.release(), service_unavailable);
        return;
    }
    if (*end_displaced) {
        (*end_displaced)();
    }
    boost::system::error_code ignored;
    // Each response leaves in one write; with nothing small left behind, the
    // tail of a large one need not wait for an acknowledgement either.
    socket.set_option(tcp::no_delay(true), ignored);
    std::function<void()> ender = serve_connection(std::move(socket), *handler, limits, reports_of(id));
    const std::lock_guard lock(places_mutex);
    if (places.holds(id)) {  // else it has ended already
        enders.emplace(id, std::move(ender));
    }
}

// Nothing when no place can be had; else what ends the connection that gave
// its place up, if one did.
std::optional<std::function<void()>> LoopbackServer::State::take_place(ConnectionSlots::Id id) {
    const std::lock_guard lock(places_mutex);
    const ConnectionSlots::Admission admission = places.admit(id);
    if (!admission.admitted) {
        return std::nullopt;
    }
    std::function<void()> end_displaced;
    if (admission.displaced) {
        if (const auto found = enders.find(*admission.displaced); found != enders.end()) {
            end_displaced = std::move(found->second);
            enders.erase(found);
        }
    }
    return end_displaced;
}

ConnectionReports LoopbackServer::State::reports_of(ConnectionSlots::Id id) {
    return {[this, id] {
                const std::lock_guard lock(places_mutex);
                places.wait_on_client(id);
            },
            [this, id] {
                const std::lock_guard lock(places_mutex);
                places.wait_on_reader(id);
            },
            [this, id] {
                const std::lock_guard lock(places_mutex);
                return places.start_answer(id);
            },
            [this, id] {
                const std::lock_guard lock(places_mutex);
                places.release(id);
                enders.erase(id);
            }};
}

// With no descriptor left, the client waiting longest is answered 503 through
// the spare descriptor rather than left to time out.
bool LoopbackServer::State::turn_away_with_spare() {
    if (spare_descriptor < 0) {
        return false;
    }
    ::close(spare_descriptor);
    const int client = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client >= 0) {
        turn_away(client, service_unavailable);
    }
    spare_descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    return client >= 0 && spare_descriptor >= 0;
}

LoopbackServer::LoopbackServer(std::uint16_t port, const ServerLimits& limits)
    : state_(std::make_unique<State>(limits)) {
    tcp::acceptor& acceptor = state_->acceptor;
    const tcp::endpoint endpoint(net::ip::address_v4::loopback(), port);  // never any other interface
    boost::system::error_code error;
    if (acceptor.open(endpoint.protocol(), error); error) {
        fail("socket", error);
    }
    acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    if (acceptor.bind(endpoint, error); error) {
        fail("bind 127.0.0.1:" + std::to_string(port), error);
    }
    if (acceptor.listen(net::socket_base::max_listen_connections, error); error) {
        fail("listen", error);
    }
    const tcp::endpoint bound = acceptor.local_endpoint(error);
    if (error) {
        fail("getsockname", error);
    }
    port_ = bound.port();
}

LoopbackServer::~LoopbackServer() = default;

void LoopbackServer::serve(const RequestHandler& handler) {
    state_->handler = &handler;
    state_->accept();
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < state_->limits.threads; ++i) {
        helpers.emplace_back([this] { state_->io.run(); });
    }
    state_->io.run();
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

void LoopbackServer::stop() {
    state_->io.stop();
}

}  // namespace veltanor
