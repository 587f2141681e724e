// The development server's request reader fed as a connection feeds it,
// with the input cut at every point: whatever the cut, and also byte by
// byte, it must come to the same answer as with the whole input at once (the
// same state, refusal, head, and for a request read, the bytes it took; a
// refused one closes the connection, so what it took of it is no matter).
//
// Input: byte 0 picks the limits (bit 0: a head of at most 256 bytes and a
// body of at most 64); the rest is the bytes a client sends.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "src/devserver/request_reader.hpp"

namespace {

using namespace veltanor;

struct Outcome {
    RequestReader::State state = RequestReader::State::reading;
    std::size_t taken = 0;
    int status = 0;
    std::string method;
    std::string target;
    HeaderList headers;
    bool keeps = false;
    bool operator==(const Outcome&) const = default;
};

// Offers the pieces in turn, keeping what the reader leaves, as a connection does.
Outcome read_in_pieces(std::string_view bytes, const std::vector<std::size_t>& cuts, const RequestLimits& limits) {
    RequestReader reader(limits);
    Outcome outcome;
    std::string pending;
    std::size_t from = 0;
    for (std::size_t piece = 0; piece <= cuts.size() && reader.state() == RequestReader::State::reading; ++piece) {
        const std::size_t to = piece < cuts.size() ? cuts[piece] : bytes.size();
        pending.append(bytes.substr(from, to - from));
        from = to;
        const std::size_t taken = reader.take(pending);
        outcome.taken += taken;
        pending.erase(0, taken);
    }
    outcome.state = reader.state();
    if (outcome.state == RequestReader::State::refused) {
        outcome.status = reader.refusal().status;
        outcome.taken = 0;
    }
    if (outcome.state == RequestReader::State::complete) {
        const HttpRequestHead head = reader.head();
        outcome.method = head.method;
        outcome.target = head.target;
        outcome.headers = head.headers;
        outcome.keeps = reader.keeps_connection();
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const RequestLimits limits = (data[0] & 1) != 0 ? RequestLimits{256, 64} : RequestLimits{};
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Outcome whole = read_in_pieces(bytes, {}, limits);
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
        if (!(read_in_pieces(bytes, {cut}, limits) == whole)) std::abort();
    std::vector<std::size_t> every_byte;
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) every_byte.push_back(cut);
    if (!(read_in_pieces(bytes, every_byte, limits) == whole)) std::abort();
    return 0;
}
