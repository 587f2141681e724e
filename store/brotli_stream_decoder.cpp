#include "store/brotli_stream_decoder.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace veltanor {
namespace {

constexpr std::size_t window_size = 4096;

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_brotli_stream(std::span<const std::uint8_t> blob) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> output;
    output.reserve(blob.size());
    std::size_t produced = 0;

    std::size_t consumed = 0;
    for (;;) {
        const std::size_t chunk = std::min(window_size, blob.size() - consumed);
        const std::uint8_t* next_in = blob.data() + consumed;
        std::size_t available_in = chunk;
        BrotliDecoderResult result;
        do {
            // The output window is the next (at most) 4,096 bytes at the end of
            // the buffer, so decoded bytes are written once, in place; the
            // buffer grows only when it is full.
            if (produced == output.capacity()) {
                // Most files decode a little larger than their blob: grow to
                // the size the ratio so far predicts, plus a window.
                const std::size_t read = std::max<std::size_t>(consumed + chunk - available_in, 1);
                const double ratio = static_cast<double>(produced) / static_cast<double>(read);
                const auto predicted = static_cast<std::size_t>(ratio * static_cast<double>(blob.size()));
                output.reserve(std::max(predicted, produced) + window_size);
            }
            const std::size_t room = std::min(window_size, output.capacity() - produced);
            output.resize(produced + room);
            std::uint8_t* next_out = output.data() + produced;
            std::size_t available_out = room;
            result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                   &available_out, &next_out, nullptr);
            produced += room - available_out;
        } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
        output.resize(produced);
        consumed += chunk - available_in;

        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                if (consumed != blob.size()) {
                    return std::nullopt;  // bytes after the end of the stream
                }
                return output;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                if (consumed == blob.size()) {
                    return std::nullopt;  // truncated
                }
                break;
            default:
                return std::nullopt;
        }
    }
}

}  // namespace veltanor
