/*
 * Two byte-level text steps: percent_decode turns %XX escapes into bytes in a single pass, and
 * valid_utf8 copies well-formed UTF-8 while putting U+FFFD in place of ill-formed parts.
 */
#include "src/serving/text_decoding.hpp"

#include <cstdint>

namespace veltanor {
namespace {

// -1 marks a non-digit, so a bad escape is copied as it stands.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

struct LeadByte {
    int continuation_count;       // bytes that must follow
    std::uint8_t first_low;       // allowed range of the first of them
    std::uint8_t first_high;
};

// Unicode's table of well-formed sequences; nothing for bytes that never lead.
bool classify(std::uint8_t byte, LeadByte& lead) {
    if (byte >= 0xC2 && byte <= 0xDF) lead = {1, 0x80, 0xBF};
    else if (byte == 0xE0) lead = {2, 0xA0, 0xBF};
    else if ((byte >= 0xE1 && byte <= 0xEC) || byte == 0xEE || byte == 0xEF) lead = {2, 0x80, 0xBF};
    else if (byte == 0xED) lead = {2, 0x80, 0x9F};
    else if (byte == 0xF0) lead = {3, 0x90, 0xBF};
    else if (byte >= 0xF1 && byte <= 0xF3) lead = {3, 0x80, 0xBF};
    else if (byte == 0xF4) lead = {3, 0x80, 0x8F};
    else return false;
    return true;
}

}  // namespace

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be present and valid: "%41" gives "A", while "%zz" or a "%4" at the end
        // is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        if (byte < 0x80) {
            out += bytes[i++];
            continue;
        }
        LeadByte lead{};
        // A byte that cannot lead, such as a stray follower, is replaced on its own and skipped.
        if (!classify(byte, lead)) {
            out += replacement_character;
            ++i;
            continue;
        }
        std::size_t next = i + 1;
        int matched = 0;
        // The lead byte sets the range for its first follower only; later followers must be
        // 0x80–0xBF.
        std::uint8_t low = lead.first_low;
        std::uint8_t high = lead.first_high;
        while (matched < lead.continuation_count && next < bytes.size()) {
            const auto follower = static_cast<std::uint8_t>(bytes[next]);
            if (follower < low || follower > high) {
                break;
            }
            ++next;
            ++matched;
            low = 0x80;
            high = 0xBF;
        }
        // Example: for E2 82 followed by 'A', the lead wants two followers. 82 fits but 'A' does
        // not, so one U+FFFD stands for E2 82.
        if (matched == lead.continuation_count) {
            out.append(bytes.substr(i, next - i));
        } else {
            out += replacement_character;  // the lead and the followers that fitted, as one
        }
        // Decoding resumes at the first byte that did not fit, which is read again as a possible
        // lead.
        i = next;
    }
    return out;
}

}  // namespace veltanor
