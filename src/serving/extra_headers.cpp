/*
 * Turns configured extra header values into header text and appends the ones that are set to a
 * header list, in the fixed order of their slots.
 */
#include "src/serving/extra_headers.hpp"

#include <algorithm>

namespace veltanor {
namespace {

template <typename Texts>
std::string join(const Texts& texts, std::string_view separator) {
    std::string out;
    for (const auto& text : texts) {
        if (!out.empty()) {
            out += separator;
        }
        out += text;
    }
    return out;
}

}  // namespace

// Map entries become "name entry" strings sorted as whole strings, so {b: 2, a: 1} gives "a 1; b
// 2".
std::string header_value_text(const HeaderValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
        return join(*list, ", ");
    }
    std::vector<std::string> entries;
    for (const auto& [name, entry] : std::get<2>(value)) {
        entries.push_back(name + " " + entry);
    }
    // The map has no order of its own; a fixed one keeps the header stable.
    std::sort(entries.begin(), entries.end());
    return join(entries, "; ");
}

void append_extra_headers(const ExtraHeaders& extra, HeaderList& headers) {
    for (std::size_t slot = 0; slot < extra_header_count; ++slot) {
        // An empty slot adds nothing; the name comes from extra_header_names at the same index.
        if (extra.values[slot]) {
            headers.emplace_back(std::string(extra_header_names[slot]), header_value_text(*extra.values[slot]));
        }
    }
}

}  // namespace veltanor
