#pragma once
// Hash maps of the configuration are keyed with random hash keys drawn from the
// system's random source, one set of keys per map. Equality ignores the keys.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace veltanor {

template <typename Key>
class SeededHash {
public:
    SeededHash();  // draws a fresh seed
    std::size_t operator()(const Key& key) const noexcept {
        // Mix the seed into the standard hash (splitmix64 finaliser).
        std::uint64_t h = static_cast<std::uint64_t>(std::hash<Key>{}(key)) ^ seed_;
        h ^= h >> 30;
        h *= 0xbf58476d1ce4e5b9ULL;
        h ^= h >> 27;
        h *= 0x94d049bb133111ebULL;
        h ^= h >> 31;
        return static_cast<std::size_t>(h);
    }
    std::uint64_t seed() const noexcept { return seed_; }

private:
    std::uint64_t seed_;
};

std::uint64_t draw_hash_seed();

template <typename Key>
SeededHash<Key>::SeededHash() : seed_(draw_hash_seed()) {}

template <typename Key, typename Value>
using SeededHashMap = std::unordered_map<Key, Value, SeededHash<Key>>;

}  // namespace veltanor
