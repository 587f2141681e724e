// The cost of one command-access check (goal: under 1 µs for a granted key).

#include <benchmark/benchmark.h>

#include "context/access/access_authority.hpp"
#include "context/access/call_check.hpp"

namespace {

using namespace veltanor;

// Equal to the key handed to the CallCheck below, so every benchmarked call gets past the key
// comparison.
constexpr std::string_view invoke_key = "bench-invoke-key";
constexpr std::string_view host_origin = "veltanor://veltanor.localhost";

// CallCheck keeps references to `authority` and `groups`, so both are declared above `check` and
// are built first; all three live as long as the static below.
struct Tables {
    AccessAuthority authority = new_access_authority(builtin_manifests(), builtin_access_list());
    CommandGroupRegistry groups = [] {
        CommandGroupRegistry r;
        r.register_group("window", {"title", "inner_size", "set_title"});
        return r;
    }();
    CallCheck check{authority, groups, LocalOrigins{}, std::string(invoke_key)};
};

// Built on the first call, which check_call makes before its timed loop, so construction is never
// timed.
const Tables& tables() {
    static const Tables t;
    return t;
}

void check_call(benchmark::State& state, std::string_view command, std::string_view origin) {
    const CallCheck& check = tables().check;
    for (auto _ : state) {
        CallCheckResult result = check.check({command, invoke_key, origin, "main", "main"});
        benchmark::DoNotOptimize(result);
    }
}

void GrantedKey(benchmark::State& state) { check_call(state, "plugin:window|title", host_origin); }
void RefusedKey(benchmark::State& state) { check_call(state, "plugin:window|set_title", host_origin); }
// The https origin is not the host scheme, so the caller is remote; every builtin grant is for
// local content, so no grant matches and the plugin command is refused.
void RemoteCaller(benchmark::State& state) { check_call(state, "plugin:window|title", "https://example.org"); }

// Times the table look-up alone: no key comparison, origin parsing or group routing.
void MatchGrantsOnly(benchmark::State& state) {
    const AccessAuthority& authority = tables().authority;
    const CallerContext local = LocalContent{};
    for (auto _ : state) {
        auto grants = authority.match_grants("plugin:window|title", "main", "main", local);
        benchmark::DoNotOptimize(grants);
    }
}

BENCHMARK(GrantedKey);
BENCHMARK(RefusedKey);
BENCHMARK(RemoteCaller);
BENCHMARK(MatchGrantsOnly);

}  // namespace

BENCHMARK_MAIN();
