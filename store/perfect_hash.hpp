#pragma once
// The hash scheme shared by the site packer (which builds the tables) and the
// store (which looks keys up): one 64-bit hash of the key bytes with the
// table's seed; its high half picks a displacement pair, the pair and the
// low half pick the one slot whose key is then compared. Ranges are reduced
// by multiplication rather than division, which costs a few cycles instead
// of tens.

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

namespace veltanor {

using Displacement = std::pair<std::uint32_t, std::uint32_t>;

namespace perfect_hash_detail {

__extension__ using Uint128 = unsigned __int128;

inline constexpr std::uint64_t prime_a = 0xa0761d6478bd642fULL;
inline constexpr std::uint64_t prime_b = 0xe7037ed1a0b428dbULL;
inline constexpr std::uint64_t prime_c = 0x8ebc6af09c88c6e3ULL;

// The full 128-bit product folded to 64 bits: every input bit reaches the result.
inline std::uint64_t multiply_fold(std::uint64_t a, std::uint64_t b) {
    const Uint128 product = static_cast<Uint128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

inline std::uint64_t load_word(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// `value` scaled into [0, range).
inline std::uint32_t reduce(std::uint32_t value, std::uint32_t range) {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(value) * range) >> 32);
}

}  // namespace perfect_hash_detail

// 16 bytes a step; the last (up to) 16 bytes are read as two words that may
// overlap what was already consumed.
inline std::uint64_t hash_key(std::string_view key, std::uint64_t seed) {
    using namespace perfect_hash_detail;
    const char* bytes = key.data();
    std::size_t remaining = key.size();
    std::uint64_t state = seed ^ multiply_fold(seed ^ prime_a, prime_b);
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    if (remaining > 16) {
        while (remaining > 16) {
            state = multiply_fold(load_word(bytes) ^ prime_b, load_word(bytes + 8) ^ state);
            bytes += 16;
            remaining -= 16;
        }
        first = load_word(bytes + remaining - 16);
        second = load_word(bytes + remaining - 8);
    } else if (remaining >= 8) {
        first = load_word(bytes);
        second = load_word(bytes + remaining - 8);
    } else if (remaining > 0) {
        std::memcpy(&first, bytes, remaining);
    }
    return multiply_fold(prime_b ^ key.size(), multiply_fold(first ^ prime_b, second ^ state));
}

struct HashParts {
    std::uint32_t bucket;  // selects the displacement pair
    std::uint32_t first;   // multiplied by the pair's first value
    std::uint32_t second;  // added to the pair's second value
};

inline HashParts split_hash(std::uint64_t hash) {
    return {static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(hash),
            static_cast<std::uint32_t>(perfect_hash_detail::multiply_fold(hash, perfect_hash_detail::prime_c))};
}

inline std::size_t bucket_of(const HashParts& parts, std::size_t bucket_count) {
    return perfect_hash_detail::reduce(parts.bucket, static_cast<std::uint32_t>(bucket_count));
}

// Wrapping 32-bit arithmetic, as the packer computes it.
inline std::uint32_t displaced_slot(const HashParts& parts, const Displacement& displacement,
                                    std::uint32_t slot_count) {
    std::uint32_t mixed = displacement.second + parts.first * displacement.first + parts.second;
    // Scrambled so that neighbouring displacements land far apart once the
    // range is reduced by the high bits.
    mixed ^= mixed >> 16;
    mixed *= 0x7feb352dU;
    mixed ^= mixed >> 15;
    mixed *= 0x846ca68bU;
    mixed ^= mixed >> 16;
    return perfect_hash_detail::reduce(mixed, slot_count);
}

// The slot a key would occupy, or slot_count when the table is empty.
inline std::size_t slot_for_key(std::string_view key, std::uint64_t seed,
                                std::span<const Displacement> displacements, std::size_t slot_count) {
    if (slot_count == 0 || displacements.empty()) {
        return slot_count;
    }
    const HashParts parts = split_hash(hash_key(key, seed));
    return displaced_slot(parts, displacements[bucket_of(parts, displacements.size())],
                          static_cast<std::uint32_t>(slot_count));
}

}  // namespace veltanor
