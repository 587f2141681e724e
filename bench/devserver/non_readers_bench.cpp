// How long a new client waits for a small script while connections that ask
// for the font over and over and never read fill every place (130 for 128
// places), renewed as they are closed: an answer that waits on a client who
// does not read gives its place up. "refused" counts the 503s among the requests.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "bench/devserver/spawned_server.hpp"

namespace {

using veltanor_bench::SpawnedServer;

constexpr int non_readers = 130;

// A connection that asks for the font twenty times and reads nothing.
int non_reader(const SpawnedServer& server) {
    static const std::string requests = [] {
        std::string text;
        for (int request = 0; request < 20; ++request) {
            text += "GET /fonts/Andika-Regular.woff2 HTTP/1.1\r\nHost: x\r\n\r\n";
        }
        return text;
    }();
    const int sock = server.connect_client(4096);
    send(sock, requests.data(), requests.size(), MSG_NOSIGNAL);
    return sock;
}

// Sends one request on a new connection and reads until the server closes it.
std::string fetch_once(const SpawnedServer& server) {
    const int sock = server.connect_client();
    const std::string request = "GET /development/js/audio.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    send(sock, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char chunk[64 * 1024];
    for (ssize_t got; (got = recv(sock, chunk, sizeof chunk, 0)) > 0;) {
        reply.append(chunk, static_cast<std::size_t>(got));
    }
    close(sock);
    return reply;
}

void served_among_non_readers(benchmark::State& state) {
    const SpawnedServer server;
    std::deque<int> held;
    for (int client = 0; client < non_readers; ++client) {
        held.push_back(non_reader(server));
    }
    std::size_t refused = 0;
    for (auto _ : state) {
        refused += fetch_once(server).starts_with("HTTP/1.1 503") ? 1 : 0;
        state.PauseTiming();
        held.push_back(non_reader(server));  // in place of the one that gave way
        // The oldest have given way by now: their sockets are closed here too.
        while (held.size() > non_readers + 8) {
            close(held.front());
            held.pop_front();
        }
        state.ResumeTiming();
    }
    for (const int sock : held) {
        close(sock);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["refused"] = static_cast<double>(refused);
}

BENCHMARK(served_among_non_readers)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
