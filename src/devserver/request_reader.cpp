#include "src/devserver/request_reader.hpp"

#include <algorithm>
#include <boost/beast/http.hpp>

#include "src/devserver/discarded_body.hpp"
#include "src/devserver/host_field.hpp"
#include "src/devserver/request_target.hpp"

namespace veltanor {

namespace http = boost::beast::http;

namespace {

// Whether an "Expect" value lists "100-continue" (without regard to case).
bool names_continue(std::string_view value) {
    constexpr std::string_view blanks = " \t";
    while (!value.empty()) {
        const std::size_t comma = std::min(value.find(','), value.size());
        std::string_view member = value.substr(0, comma);
        value.remove_prefix(std::min(comma + 1, value.size()));
        member.remove_prefix(std::min(member.find_first_not_of(blanks), member.size()));
        member = member.substr(0, member.find_last_not_of(blanks) + 1);
        if (boost::beast::iequals({member.data(), member.size()}, "100-continue")) {
            return true;
        }
    }
    return false;
}

// Where the version "HTTP/d.d" stands at the end of the request line of
// `head` (a whole head), if it does.
std::size_t request_line_version_at(std::string_view head) {
    std::string_view line = head.substr(0, head.find('\n'));
    if (!line.ends_with('\r')) {
        return std::string_view::npos;
    }
    line.remove_suffix(1);
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    if (line.size() < 9 || line[line.size() - 9] != ' ') {
        return std::string_view::npos;
    }
    const std::string_view version = line.substr(line.size() - 8);
    return version.starts_with("HTTP/") && is_digit(version[5]) && version[6] == '.' && is_digit(version[7])
               ? line.size() - 8
               : std::string_view::npos;
}

}  // namespace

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

int RequestReader::head_refusal() const {
    const auto& message = parser_->parser.get();
    const std::string_view method(message.method_string().data(), message.method_string().size());
    const std::string_view target(message.target().data(), message.target().size());
    if (!target_fits_method(request_target_form(target), method)) {
        return 400;
    }
    // No request here needs a chunked body. HTTP/1.1 names its host exactly
    // once; no version may name two, or one that is no host.
    const std::size_t hosts = message.count(http::field::host);
    const auto host = message[http::field::host];
    if (message.count(http::field::transfer_encoding) != 0 || hosts > 1 || (message.version() >= 11 && hosts == 0) ||
        (hosts == 1 && !is_valid_host_field({host.data(), host.size()}))) {
        return 400;
    }
    return 0;
}

// "Expect: 100-continue" in an HTTP/1.1 request; HTTP/1.0 knows no such thing.
bool RequestReader::awaits_continue() const {
    const auto& message = parser_->parser.get();
    if (message.version() < 11) {
        return false;
    }
    const auto [first, last] = message.equal_range(http::field::expect);
    return std::any_of(first, last, [](const auto& field) {
        return names_continue({field.value().data(), field.value().size()});
    });
}

// Empty lines before a request line are passed over (RFC 9112 section 2.2):
// some clients end a body with one more CRLF than it counts.
std::size_t RequestReader::skip_empty_lines(std::string_view bytes) const {
    std::size_t skipped = 0;
    if (scanned_bytes_ == 0) {
        while (bytes.substr(skipped).starts_with("\r\n")) {
            skipped += 2;
        }
    }
    return skipped;
}

std::size_t RequestReader::take(std::string_view bytes) {
    auto& parser = parser_->parser;
    std::size_t taken = skip_empty_lines(bytes);
    if (scanned_bytes_ == 0 && bytes.substr(taken) == "\r") {
        return taken;  // perhaps the start of one more empty line
    }
    std::string later_minor;
    while (state_ == State::reading && taken < bytes.size()) {
        const std::string_view rest = bytes.substr(taken);
        const bool in_head = !parser.is_header_done();
        const std::size_t allowance = limits_.max_head_bytes - head_bytes_;
        std::string_view offer = in_head ? rest.substr(0, allowance) : rest;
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
            // The parser reads HTTP/1.0 and 1.1 only. Another major version is
            // refused as such; a later 1.x is read as 1.1, the most of it known here.
            const std::string_view whole_head = offer.substr(0, scanned_bytes_ - head_bytes_);
            if (const std::size_t version_at = request_line_version_at(whole_head);
                version_at != std::string_view::npos) {
                if (offer[version_at + 5] != '1') {
                    refuse(505);
                    break;
                }
                if (offer[version_at + 7] > '1') {
                    later_minor.assign(offer);
                    later_minor[version_at + 7] = '1';
                    offer = later_minor;
                }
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
            if (const int status = head_refusal(); status != 0) {
                refuse(status);
                break;
            }
            // The answer never depends on the body: a client that waits to be
            // told to send it is answered at once instead.
            if (!parser.is_done() && awaits_continue()) {
                answers_before_body_ = true;
                state_ = State::complete;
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

bool RequestReader::keeps_connection() const { return !answers_before_body_ && parser_->parser.get().keep_alive(); }

AssetResponse RequestReader::refusal() const {
    if (refusal_status_ == 413) {
        return {413, "Content Too Large", {}, {}};
    }
    if (refusal_status_ == 505) {
        return {505, "HTTP Version Not Supported", {}, {}};
    }
    return bad_request_response();
}

}  // namespace veltanor
