#pragma once
// Builds the displacement table of the store's perfect hash (the scheme is in
// store/perfect_hash.hpp, shared with the run-time look-up).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/perfect_hash.hpp"

namespace veltanor {

struct PerfectHashLayout {
    std::uint64_t seed = 0;
    std::vector<Displacement> displacements;
    std::vector<std::size_t> key_of_slot;  // slot -> index into the keys given
};

// Starts from `seed` and moves to the next seed only when a key set cannot be
// placed with it, so the same keys always give the same layout. Nothing when
// two keys hash identically under every seed tried (i.e. duplicate keys).
std::optional<PerfectHashLayout> build_perfect_hash(const std::vector<std::string>& keys, std::uint64_t seed);

}  // namespace veltanor
