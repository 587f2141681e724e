// Requests answered per second by the real veltanor-serve on one kept-alive
// loopback connection, for a small script and for a large recording.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "bench/devserver/spawned_server.hpp"

namespace {

// Spawned on first use and ended by the static's destructor at exit; every benchmark in the
// process shares it.
const veltanor_bench::SpawnedServer& server() {
    static const veltanor_bench::SpawnedServer running;
    return running;
}

// Sends one request and reads its whole response; returns the body's length.
std::size_t fetch(int sock, const std::string& request, std::string& pending) {
    // Bytes read past one response stay in `pending` for the next call; the loop ends only once a
    // whole head and body are buffered.
    send(sock, request.data(), request.size(), MSG_NOSIGNAL);
    char chunk[64 * 1024];
    for (;;) {
        const std::size_t head_end = pending.find("\r\n\r\n");
        if (head_end != std::string::npos) {
            // For example, a head ending at offset 100 with a length of 500 needs 100 + 4 + 500 =
            // 604 buffered bytes before that response is erased.
            const std::size_t length = std::stoul(pending.substr(pending.find("Content-Length: ") + 16));
            if (pending.size() >= head_end + 4 + length) {
                pending.erase(0, head_end + 4 + length);
                return length;
            }
        }
        const ssize_t got = recv(sock, chunk, sizeof chunk, 0);
        // A closed connection or a receive error ends the benchmark with an exception.
        if (got <= 0) throw std::runtime_error("connection closed");
        pending.append(chunk, static_cast<std::size_t>(got));
    }
}

void kept_connection(benchmark::State& state, const std::string& path) {
    const int sock = server().connect_client();
    // HTTP/1.1 without "Connection: close", so every iteration reuses this one socket.
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::string pending;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes += fetch(sock, request, pending);
    }
    close(sock);
    // One item per response; the byte count covers bodies only, not heads.
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// Real time, since the work happens in another process while this thread waits on the socket.
BENCHMARK_CAPTURE(kept_connection, small_script, std::string("/development/js/audio.js"))->UseRealTime();
BENCHMARK_CAPTURE(kept_connection, large_recording,
                  std::string("/development/audio/teacher/announcements/farewell-praise.mp3"))
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
