/*
 * Decodes one Brotli blob by handing the decoder at most 4,096 input bytes a step. Each step is
 * drained through a 4,096-byte window whose bytes are appended to the output. Success needs the
 * stream to end exactly at the blob's end; a damaged stream, a truncated one or stray trailing
 * bytes give nothing.
 */
#include "src/store/brotli_stream_decoder.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace veltanor {
namespace {

constexpr std::size_t window_size = 4096;

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_brotli_stream(std::span<const std::uint8_t> blob) {
    // Uses the default allocators; the deleter frees the state on every return path.
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> output;
    // The blob's length is only a first guess, and the vector grows past it as bytes are appended.
    output.reserve(blob.size());
    std::array<std::uint8_t, window_size> window;

    std::size_t consumed = 0;
    for (;;) {
        // On an empty blob the chunk is 0, and the decoder is called with no input at all.
        const std::size_t chunk = std::min(window_size, blob.size() - consumed);
        const std::uint8_t* next_in = blob.data() + consumed;
        std::size_t available_in = chunk;
        BrotliDecoderResult result;
        do {
            std::uint8_t* next_out = window.data();
            std::size_t available_out = window.size();
            result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                   &available_out, &next_out, nullptr);
            // next_out has moved just past what this call wrote, so only those bytes are copied.
            output.insert(output.end(), window.data(), next_out);
        } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
        // available_in counts what the decoder left unread: a 4,096-byte chunk with 96 left
        // advances consumed by 4,000, and the next chunk starts at those 96 bytes.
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
                // Input remains, so the loop feeds the next chunk.
                break;
            // Any other result is a decoding error.
            default:
                return std::nullopt;
        }
    }
}

}  // namespace veltanor
