#include "context/seeded_hash_map.hpp"

#include <random>

namespace veltanor {

std::uint64_t draw_hash_seed() {
    std::random_device source;  // the system's random source
    return (static_cast<std::uint64_t>(source()) << 32) ^ static_cast<std::uint64_t>(source());
}

}  // namespace veltanor
