#pragma once
// Reads one HTTP/1.x request from the bytes of a connection as they arrive:
// the head, then any body, which is dropped as it streams and never held.

#include <cstdint>
#include <memory>
#include <string_view>

#include "src/devserver/http_request_head.hpp"
#include "src/serving/asset_response.hpp"

namespace veltanor {

struct RequestLimits {
    // Counting the blank line that ends the head.
    std::size_t max_head_bytes = 64 * 1024;
    // A declared body longer than this is refused with 413 before any of it is read.
    std::uint64_t max_body_bytes = 1024 * 1024;
};

class RequestReader {
public:
    enum class State { reading, complete, refused };

    explicit RequestReader(const RequestLimits& limits);
    ~RequestReader();
    RequestReader(const RequestReader&) = delete;
    RequestReader& operator=(const RequestReader&) = delete;

    // Takes the front of `bytes` that belongs to this request and returns how
    // many bytes that was; what it leaves must be offered again with more.
    std::size_t take(std::string_view bytes);
    State state() const { return state_; }

    // Once complete: the head, and whether the client keeps the connection
    // (HTTP/1.1 unless told "close", HTTP/1.0 only when told "keep-alive").
    // A request that expects "100-continue" is complete with its head, before
    // its body is sent, and the connection closes after its answer: the
    // client may send the body or not.
    HttpRequestHead head() const;
    bool keeps_connection() const;
    // Once refused: 400 for a head that is malformed, too long, announces a
    // chunked or conflicting body length, folds a header line, has a target
    // of a form its method does not take (request_target.hpp), or names no
    // host (HTTP/1.1), two, or an invalid one; 413 for a body above the
    // limit; 505 for an HTTP version other than 1.x.
    AssetResponse refusal() const;

private:
    void refuse(int status);
    bool folds_a_line(std::string_view head_bytes);
    int head_refusal() const;
    bool awaits_continue() const;
    std::size_t skip_empty_lines(std::string_view bytes) const;

    struct Parser;
    std::unique_ptr<Parser> parser_;
    RequestLimits limits_;
    std::size_t head_bytes_ = 0;
    // Where the head's line scan stands, across the pieces the bytes arrive in.
    std::size_t scanned_bytes_ = 0;
    bool line_start_ = false;
    std::size_t line_length_ = 0;
    bool head_ended_ = false;
    State state_ = State::reading;
    int refusal_status_ = 0;
    bool answers_before_body_ = false;
};

}  // namespace veltanor
