#pragma once
// The hash scheme shared by the site packer (which builds the tables) and the
// store (which looks keys up): one 64-bit hash of the key bytes with the
// table's seed; its high half picks a displacement pair, the pair and the
// low half pick the one slot whose key is then compared.

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

namespace veltanor {

using Displacement = std::pair<std::uint32_t, std::uint32_t>;

inline constexpr std::uint64_t rotate_left(std::uint64_t value, int bits) {
    return (value << bits) | (value >> (64 - bits));
}

// Murmur3's finaliser: every input bit reaches every output bit.
inline constexpr std::uint64_t mix_bits(std::uint64_t value) {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    value ^= value >> 33;
    return value;
}

inline std::uint64_t hash_key(std::string_view key, std::uint64_t seed) {
    constexpr std::uint64_t multiplier_a = 0x87c37b91114253d5ULL;
    constexpr std::uint64_t multiplier_b = 0x4cf5ad432745937fULL;
    std::uint64_t state = seed ^ (static_cast<std::uint64_t>(key.size()) * multiplier_b);
    const char* bytes = key.data();
    std::size_t remaining = key.size();
    while (remaining >= 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        state ^= rotate_left(word * multiplier_a, 31) * multiplier_b;
        state = rotate_left(state, 27) * 5 + 0x52dce729;
        bytes += 8;
        remaining -= 8;
    }
    if (remaining > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, remaining);
        state ^= rotate_left(word * multiplier_a, 31) * multiplier_b;
    }
    return mix_bits(state);
}

struct HashParts {
    std::uint32_t bucket;  // selects the displacement pair (modulo their count)
    std::uint32_t first;   // multiplied by the pair's first value
    std::uint32_t second;  // added to the pair's second value
};

inline HashParts split_hash(std::uint64_t hash) {
    return {static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(hash),
            static_cast<std::uint32_t>((hash * 0x9e3779b97f4a7c15ULL) >> 32)};
}

// Wrapping 32-bit arithmetic, as the packer computes it.
inline std::uint32_t displaced_slot(const HashParts& parts, const Displacement& displacement,
                                    std::uint32_t slot_count) {
    const std::uint32_t mixed = displacement.second + parts.first * displacement.first + parts.second;
    return mixed % slot_count;
}

// The slot a key would occupy, or slot_count when the table is empty.
inline std::size_t slot_for_key(std::string_view key, std::uint64_t seed,
                                std::span<const Displacement> displacements, std::size_t slot_count) {
    if (slot_count == 0 || displacements.empty()) {
        return slot_count;
    }
    const HashParts parts = split_hash(hash_key(key, seed));
    const Displacement& displacement = displacements[parts.bucket % displacements.size()];
    return displaced_slot(parts, displacement, static_cast<std::uint32_t>(slot_count));
}

}  // namespace veltanor
