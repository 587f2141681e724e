#include "src/devserver/request_reader.hpp"

#include <algorithm>
#include <boost/beast/http.hpp>

#include "src/devserver/discarded_body.hpp"
#include "src/devserver/host_field.hpp"

namespace veltanor {

namespace http = boost::beast::http;

struct RequestReader::Parser {
    http::request_parser<DiscardedBody> parser;
};

RequestReader::RequestReader(const RequestLimits& limits) : parser_(std::make_unique<Parser>()), limits_(limits) {
    // The head limit is kept exactly here, by never offering the parser more
    // than it allows; the parser's own count is looser, so it is set wider.
    parser_->parser.header_limit(static_cast<std::uint32_t>(2 * limits.max_head_bytes + 4));
    parser_->parser.body_limit(limits.max_body_bytes);
}

RequestReader::~RequestReader() = default;

// A header line that begins with a blank continues the line before it
// (obsolete line folding): refused, as a request that no browser sends. The
// bytes are scanned as they arrive, each once, whatever the parser makes of
// them, so the answer is the same however the head is cut into pieces.
bool RequestReader::folds_a_line(std::string_view head_bytes) {
    for (const char c : head_bytes) {
        if (head_ended_) {
            return false;
        }
        ++scanned_bytes_;
        if (c == '\n') {
            head_ended_ = line_length_ == 0 && line_start_;
            line_start_ = true;
            line_length_ = 0;
        } else if (c != '\r') {
            if (line_start_ && line_length_ == 0 && (c == ' ' || c == '\t')) {
                return true;
            }
            ++line_length_;
        }
    }
    return false;
}

void RequestReader::refuse(int status) {
    state_ = State::refused;
    refusal_status_ = status;
}

std::size_t RequestReader::take(std::string_view bytes) {
    auto& parser = parser_->parser;
    std::size_t taken = 0;
    while (state_ == State::reading && taken < bytes.size()) {
        const std::string_view rest = bytes.substr(taken);
        const bool in_head = !parser.is_header_done();
        const std::size_t allowance = limits_.max_head_bytes - head_bytes_;
        const std::string_view offer = in_head ? rest.substr(0, allowance) : rest;
        if (in_head) {
            // Bytes the reader left are offered again: only those after the
            // ones already scanned are new.
            if (folds_a_line(offer.substr(std::min(offer.size(), scanned_bytes_ - head_bytes_)))) {
                refuse(400);
                break;
            }
            // The parser gets the head only whole: given one in pieces, it
            // waits for the end of some heads it would refuse whole.
            if (!head_ended_) {
                // All the bytes the limit allows are there, and still no end of the head.
                if (rest.size() >= allowance) {
                    refuse(400);
                }
                break;
            }
        }
        boost::beast::error_code error;
        const std::size_t used = parser.put(boost::asio::buffer(offer.data(), offer.size()), error);
        taken += used;
        if (in_head) {
            head_bytes_ += used;
        }
        if (error == http::error::need_more) {
            // A whole head the parser cannot end is none it reads; a body waits for more.
            if (in_head) {
                refuse(400);
            }
            break;
        }
        if (error) {
            refuse(error == http::error::body_limit ? 413 : 400);
            break;
        }
        if (in_head && parser.is_header_done()) {
            const auto& message = parser.get();
            // No request here needs a chunked body; other versions are not ours.
            // HTTP/1.1 names its host exactly once; no version may name two,
            // or one that is no host.
            const std::size_t hosts = message.count(http::field::host);
            const auto host = message[http::field::host];
            if ((message.version() != 10 && message.version() != 11) ||
                message.count(http::field::transfer_encoding) != 0 || hosts > 1 ||
                (message.version() == 11 && hosts == 0) ||
                (hosts == 1 && !is_valid_host_field({host.data(), host.size()}))) {
                refuse(400);
                break;
            }
        }
        if (parser.is_done()) {
            state_ = State::complete;
        } else if (used == 0) {
            break;  // waits for more
        }
    }
    return taken;
}

HttpRequestHead RequestReader::head() const {
    const auto& message = parser_->parser.get();
    HttpRequestHead head{std::string(message.method_string()), std::string(message.target()), {}};
    for (const auto& field : message) {
        head.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    return head;
}

bool RequestReader::keeps_connection() const {
    return parser_->parser.get().keep_alive();
}

AssetResponse RequestReader::refusal() const {
    if (refusal_status_ == 413) {
        return {413, "Content Too Large", {}, {}};
    }
    return bad_request_response();
}

}  // namespace veltanor
