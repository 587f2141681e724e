#include "src/devserver/http_connection.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_suffix.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "src/devserver/http_date.hpp"
#include "src/devserver/http_response_text.hpp"

namespace veltanor {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;

constexpr std::size_t read_chunk = 16 * 1024;

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(net::ip::tcp::socket socket, const RequestHandler& handler, const ServerLimits& limits,
                   ConnectionReports reports)
        : stream_(std::move(socket)), handler_(handler), limits_(limits), reports_(std::move(reports)) {
        // Writes are tried at once and only wait when the send buffer is
        // full: that wait is what the server's places must know of.
        beast::error_code ignored;
        stream_.socket().non_blocking(true, ignored);
    }
    ~HttpConnection() { reports_.closed(); }
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    void next_request() {
        reports_.waiting_on_client();
        reader_.emplace(limits_.request);
        stream_.expires_after(limits_.request_deadline);
        take_buffered();
    }

    // Closes the connection on its own strand, whatever it is waiting for;
    // the pending operation ends with an error and the connection with it.
    std::function<void()> ender() {
        // It holds no executor of its own: the server may keep it past the io_context.
        return [weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                net::post(self->stream_.get_executor(), [self] { self->stream_.close(); });
            }
        };
    }

private:
    void take_buffered() {
        const net::const_buffer bytes = buffer_.data();
        buffer_.consume(reader_->take({static_cast<const char*>(bytes.data()), bytes.size()}));
        if (reader_->state() == RequestReader::State::reading) {
            read_more();
            return;
        }
        if (!reports_.answering()) {
            stream_.close();  // its place went to a newcomer
            return;
        }
        if (reader_->state() == RequestReader::State::refused) {
            respond(reader_->refusal(), false, false);
            return;
        }
        const HttpRequestHead head = reader_->head();
        AssetResponse response = handler_(head);
        const bool keep = reader_->keeps_connection() && response.status != 400;
        respond(std::move(response), keep, head.method != "HEAD");
    }

    void read_more() {
        stream_.async_read_some(buffer_.prepare(read_chunk),
                                [self = shared_from_this()](const beast::error_code& error, std::size_t got) {
                                    if (error) {
                                        return;  // closed, failed or past the deadline: the connection ends
                                    }
                                    self->buffer_.commit(got);
                                    self->take_buffered();
                                });
    }

    // Head and body leave in one gathered write: a small response is one
    // segment and never waits for an acknowledgement under Nagle's algorithm.
    void respond(AssetResponse response, bool keep, bool with_body) {
        response_ = std::move(response);
        response_head_ = http_response_head(response_, keep, http_date(std::chrono::system_clock::now()));
        unsent_.emplace(
            Pieces{net::buffer(response_head_), with_body ? net::buffer(response_.body) : net::const_buffer()});
        keep_ = keep;
        stream_.expires_after(limits_.send_deadline);
        send_unsent();
    }

    // Sends what the send buffer takes at once. Once it is full, the answer
    // waits on the client to read, and may give its place up meanwhile.
    void send_unsent() {
        beast::error_code error;
        while (beast::buffer_bytes(*unsent_) != 0) {
            const std::size_t sent = stream_.socket().write_some(*unsent_, error);
            if (error == net::error::would_block) {
                break;
            }
            if (error) {
                return;  // the connection ends
            }
            unsent_->consume(sent);
        }
        if (beast::buffer_bytes(*unsent_) == 0) {
            sent_whole();
            return;
        }
        reports_.waiting_on_reader();
        stream_.async_write_some(*unsent_,
                                 [self = shared_from_this()](const beast::error_code& failed, std::size_t sent) {
                                     if (failed) {
                                         return;  // closed, failed or past the deadline
                                     }
                                     if (!self->reports_.answering()) {
                                         self->stream_.close();  // its place went to a newcomer
                                         return;
                                     }
                                     self->unsent_->consume(sent);
                                     self->send_unsent();
                                 });
    }

    void sent_whole() {
        if (keep_) {
            next_request();
            return;
        }
        beast::error_code ignored;
        stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
        stream_.expires_after(limits_.request_deadline);
        reports_.waiting_on_client();
        drain();
    }

    // Reads and drops what the client still sends until it closes, the bound
    // is reached or the deadline passes; then the connection ends.
    void drain() {
        if (drained_ >= limits_.max_drained_bytes) {
            return;
        }
        stream_.async_read_some(net::buffer(scrap_),
                                [self = shared_from_this()](const beast::error_code& error, std::size_t got) {
                                    if (error) {
                                        return;
                                    }
                                    self->drained_ += got;
                                    self->drain();
                                });
    }

    beast::tcp_stream stream_;
    const RequestHandler& handler_;
    const ServerLimits& limits_;
    ConnectionReports reports_;
    beast::flat_buffer buffer_;
    std::optional<RequestReader> reader_;
    using Pieces = std::array<net::const_buffer, 2>;
    AssetResponse response_;
    std::string response_head_;
    std::optional<beast::buffers_suffix<Pieces>> unsent_;
    bool keep_ = false;
    std::array<char, read_chunk> scrap_{};
    std::uint64_t drained_ = 0;
};

}  // namespace

std::function<void()> serve_connection(net::ip::tcp::socket socket, const RequestHandler& handler,
                                       const ServerLimits& limits, ConnectionReports reports) {
    const auto connection = std::make_shared<HttpConnection>(std::move(socket), handler, limits, std::move(reports));
    connection->next_request();
    return connection->ender();
}

void turn_away(int descriptor, const AssetResponse& response) {
    // What the client has sent already is read first, so that closing does
    // not reset the connection before the client reads the answer.
    char scrap[4096];
    for (int reads = 0; reads < 16 && ::recv(descriptor, scrap, sizeof scrap, MSG_DONTWAIT) > 0; ++reads) {
    }
    const std::string text = http_response_head(response, false, http_date(std::chrono::system_clock::now()));
    // The answer is small and the socket new: it fits its buffer at once.
    [[maybe_unused]] const ssize_t sent = ::send(descriptor, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(descriptor, SHUT_WR);
    ::close(descriptor);
}

}  // namespace veltanor
