// The development server: its HTTP request parsing, and the real program
// answering over a loopback socket.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "src/devserver/http_request_head.hpp"
#include "src/devserver/http_response_text.hpp"

extern char** environ;

namespace veltanor {
namespace {

TEST(HttpRequestHead, ReadsRequestLineAndHeaders) {
    const auto head = parse_request_head(
        "GET /development/index.html?x=1 HTTP/1.1\r\nHost: 127.0.0.1:8765\r\nRange:  bytes=0-1 \r\n"
        "Connection: Close\r\n");
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(head->method, "GET");
    EXPECT_EQ(head->target, "/development/index.html?x=1");
    EXPECT_EQ(head->minor_version, 1);
    EXPECT_EQ(head->header("range"), "bytes=0-1");
    EXPECT_FALSE(head->keeps_connection());
    EXPECT_EQ(request_address(*head, "http://127.0.0.1:8765"), "http://127.0.0.1:8765/development/index.html?x=1");

    const auto old = parse_request_head("HEAD http://127.0.0.1:1/a HTTP/1.0\nConnection: keep-alive\n");
    ASSERT_TRUE(old.has_value());
    EXPECT_TRUE(old->keeps_connection());
    EXPECT_EQ(request_address(*old, "http://127.0.0.1:8765"), "http://127.0.0.1:1/a");
    EXPECT_TRUE(parse_request_head("GET / HTTP/1.1")->keeps_connection());
    EXPECT_FALSE(parse_request_head("GET / HTTP/1.0")->keeps_connection());
}

TEST(HttpRequestHead, RefusesMalformedHeads) {
    for (const char* text : {"", "GET", "GET /", "GET / HTTP/2.0", "GET  / HTTP/1.1", "GET / HTTP/1.1 extra",
                             " / HTTP/1.1", "GET / HTTP/1.1\r\nNo colon here", "GET / HTTP/1.1\r\n: empty name",
                             "GET / HTTP/1.1\r\nA: b\r\n folded"}) {
        EXPECT_FALSE(parse_request_head(text).has_value()) << text;
    }
}

TEST(HttpResponseText, AddsLengthAndConnection) {
    const AssetResponse response{200, "OK", {{"Content-Type", "text/html"}}, {'h', 'i'}};
    EXPECT_EQ(http_response_head(response, true),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\n");
    EXPECT_EQ(http_response_head(bad_request_response(), false),
              "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

// The real veltanor-serve on a free port.
class RunningServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        int output[2];
        ASSERT_EQ(pipe(output), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        char program[] = VELTANOR_SERVE;
        char port_flag[] = "--port";
        char any_port[] = "0";
        char* arguments[] = {program, port_flag, any_port, nullptr};
        ASSERT_EQ(posix_spawn(&server_, program, &actions, nullptr, arguments, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        FILE* lines = fdopen(output[0], "r");
        char line[256] = {};
        ASSERT_NE(std::fgets(line, sizeof line, lines), nullptr);
        first_line_ = line;
        std::fclose(lines);
        unsigned port = 0;
        ASSERT_EQ(std::sscanf(line, "http://127.0.0.1:%u/", &port), 1) << line;
        port_ = static_cast<std::uint16_t>(port);
    }
    static void TearDownTestSuite() {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }

    // Sends `request` on one connection and reads until the server closes it.
    static std::string exchange(const std::string& request) {
        const int sock = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port_);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(send(sock, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
        std::string reply;
        char chunk[65536];
        for (ssize_t got; (got = recv(sock, chunk, sizeof chunk, 0)) > 0;) {
            reply.append(chunk, static_cast<std::size_t>(got));
        }
        close(sock);
        return reply;
    }

    static inline pid_t server_ = 0;
    static inline std::uint16_t port_ = 0;
    static inline std::string first_line_;
};

TEST_F(RunningServer, FirstLineIsTheLoopbackAddress) {
    EXPECT_EQ(first_line_, "http://127.0.0.1:" + std::to_string(port_) + "/\n");
}

TEST_F(RunningServer, AnswersWithTheHostsRulesOverKeptConnections) {
    const std::string origin = "http://127.0.0.1:" + std::to_string(port_);
    // Two requests on one connection; the second asks to close it.
    const std::string reply = exchange(
        "GET /development/ HTTP/1.1\r\nHost: x\r\n\r\n"
        "GET /geo-country?x HTTP/1.1\r\nRange: bytes=0-3\r\nConnection: close\r\n\r\n");
    const std::size_t second = reply.find("HTTP/1.1", 1);
    ASSERT_NE(second, std::string::npos) << reply;
    const std::string first_reply = reply.substr(0, second);
    const std::string second_reply = reply.substr(second);
    EXPECT_TRUE(first_reply.starts_with("HTTP/1.1 200 OK\r\nAccess-Control-Allow-Origin: " + origin +
                                        "\r\nContent-Type: text/html\r\n"))
        << first_reply;
    EXPECT_NE(first_reply.find("Connection: keep-alive"), std::string::npos);
    EXPECT_TRUE(second_reply.starts_with("HTTP/1.1 200 OK\r\n")) << second_reply;
    EXPECT_NE(second_reply.find("<title>Vel Tanor</title>"), std::string::npos) << second_reply;
    EXPECT_NE(second_reply.find("Connection: close"), std::string::npos);
}

TEST_F(RunningServer, HeadHasNoBodyAndUnreadableRequestsGet400) {
    const std::string head = exchange("HEAD /index.html HTTP/1.1\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(head.starts_with("HTTP/1.1 200 OK\r\n")) << head;
    EXPECT_TRUE(head.ends_with("\r\n\r\n")) << head;
    EXPECT_EQ(head.find("<title>"), std::string::npos);

    const std::string bad_400 = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    for (const char* request : {"NONSENSE\r\n\r\n", "GET /caf\xC3\xA9 HTTP/1.1\r\n\r\n",
                                "GET / HTTP/1.1\r\nBad Name: x\r\n\r\n",
                                "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
                                "GET / HTTP/1.1\r\nContent-Length: many\r\n\r\n"}) {
        EXPECT_EQ(exchange(request), bad_400) << request;
    }
}

}  // namespace
}  // namespace veltanor
