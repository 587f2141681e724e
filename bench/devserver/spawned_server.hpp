#pragma once
// The real veltanor-serve on a free loopback port, for the benchmarks: spawned
// on construction, ended on destruction.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>

extern char** environ;

namespace veltanor_bench {

class SpawnedServer {
public:
    SpawnedServer() {
        int output[2];
        if (pipe(output) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the pipe's write end.
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        char program[] = VELTANOR_SERVE;
        char port_flag[] = "--port";
        char any_port[] = "0";
        char* arguments[] = {program, port_flag, any_port, nullptr};
        if (posix_spawn(&pid_, program, &actions, nullptr, arguments, environ) != 0) throw std::runtime_error("spawn");
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops its copy of the write end, so if the child exits without printing,
        // fscanf sees end of file and throws instead of hanging.
        close(output[1]);
        FILE* lines = fdopen(output[0], "r");
        unsigned number = 0;
        if (std::fscanf(lines, "http://127.0.0.1:%u/", &number) != 1) throw std::runtime_error("no address");
        std::fclose(lines);
        port_ = static_cast<std::uint16_t>(number);
    }
    ~SpawnedServer() {
        // waitpid after SIGTERM reaps the child so it does not linger as a zombie.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    SpawnedServer(const SpawnedServer&) = delete;
    SpawnedServer& operator=(const SpawnedServer&) = delete;

    std::uint16_t port() const { return port_; }

    // A new connection to it, optionally with a small receive buffer.
    int connect_client(int receive_buffer = 0) const {
        const int sock = socket(AF_INET, SOCK_STREAM, 0);
        if (receive_buffer != 0) {
            // A small receive buffer makes the server's sends back up sooner when this client does
            // not read.
            setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port_);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("connect");
        }
        return sock;
    }

private:
    pid_t pid_ = 0;
    std::uint16_t port_ = 0;
};

}  // namespace veltanor_bench
