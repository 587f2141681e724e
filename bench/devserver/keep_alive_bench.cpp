// Requests answered per second by the real veltanor-serve on one kept-alive
// loopback connection, for a small script and for a large recording.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

extern char** environ;

namespace {

class Server {
public:
    Server() {
        int output[2];
        if (pipe(output) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        char program[] = VELTANOR_SERVE;
        char port_flag[] = "--port";
        char any_port[] = "0";
        char* arguments[] = {program, port_flag, any_port, nullptr};
        if (posix_spawn(&pid_, program, &actions, nullptr, arguments, environ) != 0) throw std::runtime_error("spawn");
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        FILE* lines = fdopen(output[0], "r");
        unsigned number = 0;
        if (std::fscanf(lines, "http://127.0.0.1:%u/", &number) != 1) throw std::runtime_error("no address");
        std::fclose(lines);
        port_ = static_cast<std::uint16_t>(number);
    }
    ~Server() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    std::uint16_t port() const { return port_; }

private:
    pid_t pid_ = 0;
    std::uint16_t port_ = 0;
};

const Server& server() {
    static const Server running;
    return running;
}

// Sends one request and reads its whole response; returns the body's length.
std::size_t fetch(int sock, const std::string& request, std::string& pending) {
    send(sock, request.data(), request.size(), MSG_NOSIGNAL);
    char chunk[64 * 1024];
    for (;;) {
        const std::size_t head_end = pending.find("\r\n\r\n");
        if (head_end != std::string::npos) {
            const std::size_t length = std::stoul(pending.substr(pending.find("Content-Length: ") + 16));
            if (pending.size() >= head_end + 4 + length) {
                pending.erase(0, head_end + 4 + length);
                return length;
            }
        }
        const ssize_t got = recv(sock, chunk, sizeof chunk, 0);
        if (got <= 0) throw std::runtime_error("connection closed");
        pending.append(chunk, static_cast<std::size_t>(got));
    }
}

void kept_connection(benchmark::State& state, const std::string& path) {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server().port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("connect");
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::string pending;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes += fetch(sock, request, pending);
    }
    close(sock);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

BENCHMARK_CAPTURE(kept_connection, small_script, std::string("/development/js/audio.js"))->UseRealTime();
BENCHMARK_CAPTURE(kept_connection, large_recording,
                  std::string("/development/audio/teacher/announcements/farewell-praise.mp3"))
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
