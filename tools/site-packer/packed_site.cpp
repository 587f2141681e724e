/*
 * Packs a site's files. They are sorted by key, and the keys are checked so that no two map to the
 * same asset key. A perfect-hash layout is then found, the files are compressed in parallel, and
 * the results are assembled into a PackedSite with assets in slot order and script hashes in key
 * order. The layout is searched before any compression, so a key set with no layout fails fast.
 */
#include "tools/site-packer/packed_site.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "tools/site-packer/perfect_hash_builder.hpp"
#include "tools/site-packer/script_hash.hpp"
#include "tools/site-packer/site_pack_error.hpp"

namespace veltanor {
namespace {

// Threads share the work through an atomic counter: each claims the next unclaimed index, so every
// blob slot is written by exactly one thread and needs no lock. A failing file does not stop the
// others; only the last exception stored is rethrown.
std::vector<std::vector<std::uint8_t>> compress_all(const std::vector<SiteFile>& files, const Compressor& compress) {
    std::vector<std::vector<std::uint8_t>> blobs(files.size());
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failure_lock;
    auto work = [&] {
        for (std::size_t index = next++; index < files.size(); index = next++) {
            try {
                blobs[index] = compress(files[index].bytes);
            } catch (...) {
                const std::lock_guard guard(failure_lock);
                failure = std::current_exception();
            }
        }
    };
    // hardware_concurrency may report 0, hence the lower bound of 1; there are never more threads
    // than files, e.g. 8 cores and 3 files gives 3 (2 spawned plus the caller).
    const std::size_t thread_count =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, std::max<std::size_t>(files.size(), 1));
    std::vector<std::jthread> threads;
    for (std::size_t i = 1; i < thread_count; ++i) {
        threads.emplace_back(work);
    }
    work();
    // Clearing the jthreads joins them, so blobs and failure are final before they are read.
    threads.clear();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return blobs;
}

// Case-sensitive suffix test: "/app.js" counts, "/app.JS" and "/js" do not.
bool is_script(const std::string& key) {
    return key.size() >= 3 && key.compare(key.size() - 3, 3, ".js") == 0;
}

}  // namespace

PackedSite pack_site(std::vector<SiteFile> files, const Compressor& compress, std::uint64_t seed) {
    // Sorting makes the layout and the script-hash order independent of the order the files were
    // given in.
    std::sort(files.begin(), files.end(), [](const SiteFile& a, const SiteFile& b) { return a.key < b.key; });
    std::vector<std::string> keys;
    keys.reserve(files.size());
    for (const SiteFile& file : files) {
        keys.push_back(file.key);
    }
    check_key_collisions(keys);

    const std::optional<PerfectHashLayout> layout = build_perfect_hash(keys, seed);
    if (!layout) {
        throw SitePackError("no perfect-hash layout found for the site's keys");
    }
    std::vector<std::vector<std::uint8_t>> blobs = compress_all(files, compress);

    PackedSite site;
    // The layout may have moved to a later seed; the look-up must use that one.
    site.seed = layout->seed;
    site.displacements = layout->displacements;
    site.assets.reserve(files.size());
    for (std::size_t index : layout->key_of_slot) {
        site.assets.push_back({files[index].key, std::move(blobs[index])});
    }
    for (const SiteFile& file : files) {
        if (is_script(file.key)) {
            site.script_hashes.push_back(script_hash_text(file.bytes));
        }
    }
    return site;
}

}  // namespace veltanor
