/*
 * Builds a minimal perfect hash by hash-and-displace: there are as many slots as keys. Each key's
 * seeded hash is split into parts, and the keys are grouped into buckets of about five. Each
 * bucket, fullest first, then receives the first displacement pair (first, second) that sends all
 * its members to distinct free slots. When some bucket fits nowhere, the whole seed is dropped,
 * and up to 64 consecutive seeds are tried.
 */
#include "tools/site-packer/perfect_hash_builder.hpp"

#include <algorithm>
#include <numeric>

namespace veltanor {
namespace {

// About five keys share one displacement pair.
constexpr std::size_t keys_per_bucket = 5;
// Seeds tried are seed, seed+1, …, seed+63.
constexpr int seeds_to_try = 64;

std::optional<PerfectHashLayout> try_seed(const std::vector<std::string>& keys, std::uint64_t seed) {
    const std::size_t slot_count = keys.size();
    // Rounded-up division: 12 keys give 3 buckets, 10 keys give 2.
    const std::size_t bucket_count = (slot_count + keys_per_bucket - 1) / keys_per_bucket;
    const auto slots32 = static_cast<std::uint32_t>(slot_count);

    std::vector<HashParts> parts(slot_count);
    std::vector<std::vector<std::size_t>> buckets(bucket_count);
    for (std::size_t index = 0; index < slot_count; ++index) {
        parts[index] = split_hash(hash_key(keys[index], seed));
        buckets[bucket_of(parts[index], bucket_count)].push_back(index);
    }
    // Fullest buckets first, while most slots are still free.
    std::vector<std::size_t> order(bucket_count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // stable_sort keeps equal-sized buckets in index order, so the same keys and seed always give
    // the same layout.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

    // The largest size_t can never be a key index, so it marks an empty slot.
    constexpr std::size_t free_slot = static_cast<std::size_t>(-1);
    PerfectHashLayout layout{seed, std::vector<Displacement>(bucket_count, {0, 0}),
                             std::vector<std::size_t>(slot_count, free_slot)};
    std::vector<std::uint32_t> candidate;
    for (std::size_t bucket : order) {
        const std::vector<std::size_t>& members = buckets[bucket];
        if (members.empty()) {
            continue;
        }
        bool placed = false;
        // Pairs are scanned in ascending order of first, then second, up to slots² tries per
        // bucket; the first pair that fits wins.
        for (std::uint32_t first = 0; first < slots32 && !placed; ++first) {
            for (std::uint32_t second = 0; second < slots32 && !placed; ++second) {
                candidate.clear();
                bool fits = true;
                for (std::size_t member : members) {
                    const std::uint32_t slot = displaced_slot(parts[member], {first, second}, slots32);
                    // A slot is rejected when an earlier bucket owns it or another member of this
                    // bucket already landed there; candidate holds at most one bucket's members,
                    // so a linear find is enough.
                    if (layout.key_of_slot[slot] != free_slot ||
                        std::find(candidate.begin(), candidate.end(), slot) != candidate.end()) {
                        fits = false;
                        break;
                    }
                    candidate.push_back(slot);
                }
                if (fits) {
                    // candidate[i] was pushed for members[i], so the two stay paired.
                    for (std::size_t i = 0; i < members.size(); ++i) {
                        layout.key_of_slot[candidate[i]] = members[i];
                    }
                    layout.displacements[bucket] = {first, second};
                    placed = true;
                }
            }
        }
        // There is no backtracking: one bucket that fits nowhere fails the whole seed.
        if (!placed) {
            return std::nullopt;
        }
    }
    return layout;
}

}  // namespace

std::optional<PerfectHashLayout> build_perfect_hash(const std::vector<std::string>& keys, std::uint64_t seed) {
    // No keys gives no buckets and no slots, with the seed kept as given.
    if (keys.empty()) {
        return PerfectHashLayout{seed, {}, {}};
    }
    for (int attempt = 0; attempt < seeds_to_try; ++attempt) {
        // The layout carries the seed that worked, which may be later than the one passed in.
        if (auto layout = try_seed(keys, seed + static_cast<std::uint64_t>(attempt))) {
            return layout;
        }
    }
    return std::nullopt;
}

}  // namespace veltanor
