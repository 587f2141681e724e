// Over every file of the generated store: key look-up (the perfect hash
// against std::unordered_map on the same keys), read_asset's streaming decode
// against Brotli's one-shot decode of the same blobs, and whole requests.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/serving/asset_response.hpp"
#include "store/embedded_asset_store.hpp"

namespace {

using namespace veltanor;

// Built once by embedded_site_store on first use and shared by every benchmark here.
const EmbeddedAssetStore& site() {
    static const EmbeddedAssetStore store = embedded_site_store();
    return store;
}

// Copies of the keys, so that a look-up compares bytes and not pointers.
const std::vector<std::string>& keys() {
    // Kept in the order of `rows`, the order decoded_sizes and BrotliOneShotDecode index by.
    static const std::vector<std::string> copies = [] {
        std::vector<std::string> all;
        for (const AssetEntry& entry : site().assets().rows) {
            all.emplace_back(entry.key);
        }
        return all;
    }();
    return copies;
}

const std::vector<std::size_t>& decoded_sizes() {
    // Decodes every asset once through read_asset, so decoded_sizes()[i] is the decoded size of
    // rows[i].
    static const std::vector<std::size_t> sizes = [] {
        std::vector<std::size_t> all;
        for (const AssetEntry& entry : site().assets().rows) {
            all.push_back(site().read_asset(entry.key)->size());
        }
        return all;
    }();
    return sizes;
}

// Summed on each call; every caller calls it after its timed loop.
std::int64_t total_decoded_bytes() {
    std::int64_t total = 0;
    for (std::size_t size : decoded_sizes()) {
        total += static_cast<std::int64_t>(size);
    }
    return total;
}

void per_lookup(benchmark::State& state) {
    const double lookups = static_cast<double>(state.iterations()) * static_cast<double>(keys().size());
    // kIsRate divides by elapsed seconds and kInvert flips that: 200000 lookups in 0.1 s give 2e6
    // per second, shown as 0.5 µs per lookup.
    state.counters["lookup"] = benchmark::Counter(lookups, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void PerfectHashLookup(benchmark::State& state) {
    const PerfectHashTable<AssetEntry>& table = site().assets();
    for (auto _ : state) {
        for (const std::string& key : keys()) {
            benchmark::DoNotOptimize(table.find(key));
        }
    }
    per_lookup(state);
}
BENCHMARK(PerfectHashLookup);

void UnorderedMapLookup(benchmark::State& state) {
    // Built outside the timed loop; its keys are views of the entries' own keys, so a look-up
    // compares against the copies' bytes as the perfect hash does.
    std::unordered_map<std::string_view, const AssetEntry*> map;
    for (const AssetEntry& entry : site().assets().rows) {
        map.emplace(entry.key, &entry);
    }
    for (auto _ : state) {
        for (const std::string& key : keys()) {
            benchmark::DoNotOptimize(map.find(key));
        }
    }
    per_lookup(state);
}
BENCHMARK(UnorderedMapLookup);

void ReadAssetDecode(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& key : keys()) {
            benchmark::DoNotOptimize(site().read_asset(key));
        }
    }
    // Each iteration decodes every asset, so bytes per iteration equal the total decoded size.
    state.SetBytesProcessed(state.iterations() * total_decoded_bytes());
}
BENCHMARK(ReadAssetDecode)->Unit(benchmark::kMillisecond);

// The practical limit: the decoded size known in advance, one call, a fresh
// uninitialised buffer.
void BrotliOneShotDecode(benchmark::State& state) {
    const auto& rows = site().assets().rows;
    for (auto _ : state) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::size_t size = decoded_sizes()[i];
            // No zero-filling, so only the decode is timed; `size` goes in as the buffer's
            // capacity and comes back as the decoded length.
            auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
            if (BrotliDecoderDecompress(rows[i].blob.size(), rows[i].blob.data(), &size, buffer.get()) !=
                BROTLI_DECODER_RESULT_SUCCESS) {
                // One failing blob stops the whole benchmark and marks it as an error.
                state.SkipWithError("blob does not decode");
                return;
            }
            benchmark::DoNotOptimize(buffer.get());
        }
    }
    state.SetBytesProcessed(state.iterations() * total_decoded_bytes());
}
BENCHMARK(BrotliOneShotDecode)->Unit(benchmark::kMillisecond);

void RespondToAssetRequest(benchmark::State& state) {
    constexpr std::string_view origin = "veltanor://veltanor.localhost";
    std::vector<AssetRequest> requests;
    for (const std::string& key : keys()) {
        std::string address(origin);
        for (char c : key) {
            address += c == ' ' ? std::string("%20") : std::string(1, c);
        }
        // Addresses are built before timing, so only the responses are measured.
        requests.push_back({address + "?vtdev=bench", "GET", {}});
    }
    const ServingSettings settings{origin, nullptr};
    for (auto _ : state) {
        for (const AssetRequest& request : requests) {
            benchmark::DoNotOptimize(respond_to_asset_request(request, site(), settings));
        }
    }
    state.SetBytesProcessed(state.iterations() * total_decoded_bytes());
    const double answered = static_cast<double>(state.iterations()) * static_cast<double>(requests.size());
    // Shown as time per request, in the same way as per_lookup.
    state.counters["request"] = benchmark::Counter(answered, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(RespondToAssetRequest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
