/*
 * Parses the configured worker count, falling back to the processor count, or to 1 when that is
 * zero.
 */
#include "src/shell/rules/worker_count.hpp"

#include <charconv>

namespace veltanor {

std::size_t worker_count(std::optional<std::string_view> configured, std::size_t processors) {
    const std::size_t fallback = processors > 0 ? processors : 1;
    if (!configured) return fallback;
    std::size_t value = 0;
    const auto* first = configured->data();
    const auto* last = first + configured->size();
    const auto [end, error] = std::from_chars(first, last, value);
    // A sign, a space, trailing text, zero, overflow or a value over 1024 all give the fallback.
    if (error != std::errc{} || end != last || value == 0 || value > 1024) return fallback;
    return value;
}

}  // namespace veltanor
