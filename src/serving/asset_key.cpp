/*
 * Turns a site path into a store key, treating either kind of slash as a separator.
 */
#include "src/serving/asset_key.hpp"

namespace veltanor {

std::string asset_key_for(std::string_view path) {
    std::string key;
    key.reserve(path.size() + 1);
    std::size_t start = 0;
    // The <= test visits the part after a final separator; "a//./b\" yields "/a/b", and a path
    // made only of separators leaves the key empty until the "/" below.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            key += '/';
            key += part;
        }
        start = end + 1;
    }
    if (key.empty()) {
        key.push_back('/');
    }
    return key;
}

}  // namespace veltanor
