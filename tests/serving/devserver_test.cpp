// The development server: its HTTP request parsing, and the real program
// answering over a loopback socket.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "src/devserver/http_request_head.hpp"
#include "src/devserver/http_response_text.hpp"
#include "src/devserver/loopback_server.hpp"
#include "src/devserver/request_reader.hpp"

namespace veltanor {
namespace {

// Offers `text` to a reader the way a connection does, in pieces of `piece`
// bytes, keeping what it leaves for the next offer.
RequestReader::State read_request(RequestReader& reader, std::string_view text, std::size_t piece = 1000) {
    std::string pending;
    for (std::size_t at = 0; at < text.size() && reader.state() == RequestReader::State::reading; at += piece) {
        pending.append(text.substr(at, piece));
        pending.erase(0, reader.take(pending));
    }
    return reader.state();
}

TEST(RequestReader, ReadsRequestLineAndHeaders) {
    RequestReader reader(RequestLimits{});
    const std::string text =
        "GET /development/index.html?x=1 HTTP/1.1\r\nHost: 127.0.0.1:8765\r\nRange:  bytes=0-1 \r\n"
        "Connection: Close\r\n\r\n";
    EXPECT_EQ(reader.take(text + "GET /next HTTP/1.1\r\nHost: x\r\n\r\n"), text.size());  // the next request is left
    ASSERT_EQ(reader.state(), RequestReader::State::complete);
    const HttpRequestHead head = reader.head();
    EXPECT_EQ(head.method, "GET");
    EXPECT_EQ(head.target, "/development/index.html?x=1");
    EXPECT_EQ(head.headers, (HeaderList{{"Host", "127.0.0.1:8765"}, {"Range", "bytes=0-1"}, {"Connection", "Close"}}));
    EXPECT_FALSE(reader.keeps_connection());
    EXPECT_EQ(request_address(head, "http://127.0.0.1:8765"), "http://127.0.0.1:8765/development/index.html?x=1");

    RequestReader old(RequestLimits{});
    ASSERT_EQ(read_request(old, "HEAD http://127.0.0.1:1/a HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", 3),
              RequestReader::State::complete);
    EXPECT_TRUE(old.keeps_connection());
    // An absolute target names an origin of its own: not this one.
    EXPECT_EQ(request_address(old.head(), "http://127.0.0.1:8765"), std::nullopt);
    for (const auto& [text_of_head, keeps] : std::vector<std::pair<std::string, bool>>{
             {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", true},
             {"GET / HTTP/1.0\r\n\r\n", false},
             {"GET / HTTP/1.1\r\nHost: x\r\nConnection: te, close\r\n\r\n", false}}) {
        RequestReader one(RequestLimits{});
        ASSERT_EQ(read_request(one, text_of_head), RequestReader::State::complete) << text_of_head;
        EXPECT_EQ(one.keeps_connection(), keeps) << text_of_head;
    }
}

TEST(RequestReader, RefusesMalformedHeads) {
    for (const char* text :
         {"GET\r\n\r\n", "GET /\r\n\r\n", "GET / HTTP/1.2\r\n\r\n", "GET  / HTTP/1.1\r\nHost: x\r\n\r\n",
          "GET / HTTP/1.1 extra\r\n\r\n", " / HTTP/1.1\r\nHost: x\r\n\r\n",
          "GET / HTTP/1.1\r\nHost: x\r\nNo colon here\r\n\r\n", "GET / HTTP/1.1\r\nHost: x\r\n: empty name\r\n\r\n",
          "GET / HTTP/1.1\nHost: x\n\n", "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
          "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab"}) {
        RequestReader reader(RequestLimits{});
        EXPECT_EQ(read_request(reader, text), RequestReader::State::refused) << text;
        EXPECT_EQ(reader.refusal().status, 400) << text;
    }
}

TEST(RequestReader, RefusesFoldedHeaderLines) {
    for (const char* text : {"GET / HTTP/1.1\r\nHost: x\r\nA: b\r\n folded\r\n\r\n",
                             "GET / HTTP/1.1\r\nHost: x\r\nA: b\r\n\tfolded\r\n\r\n"}) {
        // Whole, and a byte at a time: a fold may arrive split across reads.
        for (const std::size_t piece : {std::size_t{1000}, std::size_t{1}}) {
            RequestReader reader(RequestLimits{});
            EXPECT_EQ(read_request(reader, text, piece), RequestReader::State::refused) << text;
            EXPECT_EQ(reader.refusal().status, 400) << text;
        }
    }
    // A blank inside a line, and a body that begins with one, are no folds.
    RequestReader spaced(RequestLimits{});
    ASSERT_EQ(read_request(spaced, "POST / HTTP/1.1\r\nHost: x\r\nA:  b c\r\nContent-Length: 2\r\n\r\n x", 1),
              RequestReader::State::complete);
}

// The same request cut in two at every point, as two reads may bring it.
TEST(RequestReader, AnswersTheSameHoweverTheHeadIsCut) {
    for (const auto& [text, state] : std::vector<std::pair<std::string, RequestReader::State>>{
             {"GET / HTTP/1.1\r\nHost: x\r\nA: b\r\n c\r\nC: d\r\n\r\n", RequestReader::State::refused},
             {"GET / HTTP/1.1\r\nHost: x\r\nA: b\r\n\tc\r\n\r\n", RequestReader::State::refused},
             // A bad line in a head that never ends properly: found by serving.fuzz.request_pieces.
             {"POST / HTTP/1.1\r\nHostx\r\nContent-Length: 65\x8d\n\r\n", RequestReader::State::refused},
             {"POST / HTTP/1.1\r\nHost: x\r\nA:  b c\r\nContent-Length: 2\r\n\r\n x", RequestReader::State::complete},
             // The version is read from the head alone, never from bytes after
             // it (found by serving.fuzz.request_pieces): 400, not 505.
             {"A\n\nGET / HTTP/2.0X\r\n", RequestReader::State::refused},
             {"\r\n\r\nGET / HTTP/1.1\r\nHost: x\r\n\r\n", RequestReader::State::complete}}) {
        RequestReader whole(RequestLimits{});
        whole.take(text);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            RequestReader reader(RequestLimits{});
            std::string pending = text.substr(0, cut);
            pending.erase(0, reader.take(pending));
            if (reader.state() == RequestReader::State::reading) {
                pending += text.substr(cut);
                reader.take(pending);
            }
            ASSERT_EQ(reader.state(), state) << "cut at " << cut << " of " << text;
            if (state == RequestReader::State::refused) {
                EXPECT_EQ(reader.refusal().status, whole.refusal().status) << "cut at " << cut << " of " << text;
            }
        }
        if (state == RequestReader::State::refused) {
            EXPECT_EQ(whole.refusal().status, 400) << text;
        }
    }
}

TEST(RequestReader, HttpOnePointOneNamesItsHostOnce) {
    for (const auto& [text, state] : std::vector<std::pair<std::string, RequestReader::State>>{
             {"GET / HTTP/1.1\r\n\r\n", RequestReader::State::refused},
             // A host that is none (host_field.hpp), in either version.
             {"GET / HTTP/1.1\r\nHost: a b\r\n\r\n", RequestReader::State::refused},
             {"GET / HTTP/1.0\r\nHost: a/b\r\n\r\n", RequestReader::State::refused},
             {"GET / HTTP/1.1\r\nHost: [::1]:8765\r\n\r\n", RequestReader::State::complete},
             {"GET / HTTP/1.1\r\nHost:\r\n\r\n", RequestReader::State::complete},
             {"GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", RequestReader::State::refused},
             {"GET / HTTP/1.1\r\nHost: a\r\nHost: a\r\n\r\n", RequestReader::State::refused},
             {"GET / HTTP/1.0\r\nHost: a\r\nHost: b\r\n\r\n", RequestReader::State::refused},
             {"GET / HTTP/1.0\r\n\r\n", RequestReader::State::complete},
             {"GET / HTTP/1.1\r\nhost: a\r\n\r\n", RequestReader::State::complete}}) {
        RequestReader reader(RequestLimits{});
        EXPECT_EQ(read_request(reader, text), state) << text;
        if (state == RequestReader::State::refused) {
            EXPECT_EQ(reader.refusal().status, 400) << text;
        }
    }
}

// The finer points of reading a request: empty lines before it, versions,
// the forms of the target, and a client that waits to be told to send its body.
TEST(RequestReader, ReadsRequestsByTheFinerRulesOfHttp) {
    struct HeadCase {
        std::string text;
        int status;  // 0: complete
        bool keeps = true;
        std::string target = "/";
    };
    const std::string host = "Host: x\r\n";
    for (const HeadCase& c : std::vector<HeadCase>{
             // Empty lines before the request line are passed over, and taken.
             {"\r\nGET / HTTP/1.1\r\n" + host + "\r\n", 0},
             {"\r\n\r\n\r\nGET / HTTP/1.1\r\n" + host + "\r\n", 0},
             {"\nGET / HTTP/1.1\r\n" + host + "\r\n", 400},
             {"\r\n \r\nGET / HTTP/1.1\r\n" + host + "\r\n", 400},
             // Another major version is not served; a later 1.x is read as 1.1.
             {"GET / HTTP/2.0\r\n\r\n", 505},
             {"PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 505},
             {"GET / HTTP/0.9\r\n" + host + "\r\n", 505},
             {"GET / HTTP/3.0\r\n" + host + "\r\n", 505},
             {"GET / HTTP/1.2\r\n" + host + "\r\n", 0},
             {"GET / HTTP/1.9\r\n" + host + "Connection: close\r\n\r\n", 0, false},
             {"GET / HTTP/1.9\r\n\r\n", 400},  // as 1.1, it names no host
             {"GET / HTTP/1.\r\n" + host + "\r\n", 400},
             {"GET / HTTP/11.1\r\n" + host + "\r\n", 400},
             {"GET / http/1.1\r\n" + host + "\r\n", 400},
             {"GET / HTTP/1.1x\r\n" + host + "\r\n", 400},
             {"GET / HTTP/a.1\r\n" + host + "\r\n", 400},
             {"GET /HTTP/2.0\r\n" + host + "\r\n", 400},
             // Each form of target with the methods that take it.
             {"GET http://127.0.0.1:8765/a HTTP/1.1\r\n" + host + "\r\n", 0, true, "http://127.0.0.1:8765/a"},
             {"GET * HTTP/1.1\r\n" + host + "\r\n", 400},
             {"OPTIONS * HTTP/1.1\r\n" + host + "\r\n", 0, true, "*"},
             {"GET 127.0.0.1:8765 HTTP/1.1\r\n" + host + "\r\n", 400},
             {"CONNECT 127.0.0.1:8765 HTTP/1.1\r\n" + host + "\r\n", 0, true, "127.0.0.1:8765"},
             {"CONNECT / HTTP/1.1\r\n" + host + "\r\n", 400},
             {"GET http://user@127.0.0.1:8765/ HTTP/1.1\r\n" + host + "\r\n", 400},
             {"GET index.html HTTP/1.1\r\n" + host + "\r\n", 400},
             // Told to wait for "100 Continue", the client is answered at once
             // instead, and the connection then closes.
             {"POST / HTTP/1.1\r\n" + host + "Expect: 100-continue\r\nContent-Length: 5\r\n\r\n", 0, false},
             {"POST / HTTP/1.1\r\n" + host + "Expect: 100-Continue\r\nContent-Length: 5\r\n\r\nabcde", 0, false},
             {"POST / HTTP/1.1\r\n" + host + "Expect: a=b, 100-continue\r\nContent-Length: 5\r\n\r\n", 0, false},
             // With no body to wait for, or from HTTP/1.0, the expectation is no matter.
             {"GET / HTTP/1.1\r\n" + host + "Expect: 100-continue\r\n\r\n", 0},
             {"POST / HTTP/1.1\r\n" + host + "Expect: 100-continue\r\nContent-Length: 0\r\n\r\n", 0},
             {"POST / HTTP/1.0\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n", -1},
             {"POST / HTTP/1.1\r\n" + host + "Expect: 200-ok\r\nContent-Length: 5\r\n\r\n", -1}}) {
        // Whole, and a byte at a time.
        for (const std::size_t piece : {std::size_t{1000}, std::size_t{1}}) {
            RequestReader reader(RequestLimits{});
            const RequestReader::State state = read_request(reader, c.text, piece);
            if (c.status == -1) {
                EXPECT_EQ(state, RequestReader::State::reading) << c.text;  // waits for the body
            } else if (c.status == 0) {
                ASSERT_EQ(state, RequestReader::State::complete) << c.text;
                EXPECT_EQ(reader.keeps_connection(), c.keeps) << c.text;
                EXPECT_EQ(reader.head().target, c.target) << c.text;
            } else {
                ASSERT_EQ(state, RequestReader::State::refused) << c.text;
                EXPECT_EQ(reader.refusal().status, c.status) << c.text;
            }
        }
    }
    // What follows the head of a request answered before its body is not taken.
    RequestReader early(RequestLimits{});
    const std::string head = "POST / HTTP/1.1\r\n" + host + "Expect: 100-continue\r\nContent-Length: 5\r\n\r\n";
    EXPECT_EQ(early.take(head + "abcde"), head.size());
}

TEST(RequestReader, DropsBodiesAndRefusesLongOnes) {
    const RequestLimits limits{64 * 1024, 1000};
    RequestReader small(limits);
    const std::string body(1000, 'b');
    EXPECT_EQ(read_request(small, "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n" + body, 7),
              RequestReader::State::complete);
    RequestReader large(limits);
    EXPECT_EQ(read_request(large, "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1001\r\n\r\n"),
              RequestReader::State::refused);
    EXPECT_EQ(large.refusal().status, 413);
}

TEST(HttpResponseText, AddsDateLengthAndConnection) {
    const std::string date = "Sun, 06 Nov 1994 08:49:37 GMT";
    const AssetResponse response{200, "OK", {{"Content-Type", "text/html"}}, {'h', 'i'}};
    EXPECT_EQ(http_response_head(response, true, date),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
              "Content-Length: 2\r\nConnection: keep-alive\r\n\r\n");
    EXPECT_EQ(http_response_head(bad_request_response(), false, date),
              "HTTP/1.1 400 Bad Request\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\nContent-Length: 0\r\n"
              "Connection: close\r\n\r\n");
}

int connect_to(std::uint16_t port) {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A server that never answers fails the test instead of holding it.
    const timeval patience{20, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    return sock;
}

// A client with a small receive buffer, which fills after little when it does not read.
int connect_reading_little(std::uint16_t port) {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    const int small_buffer = 4096;
    setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &small_buffer, sizeof small_buffer);
    const timeval patience{20, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return sock;
}

void send_text(int sock, std::string_view text) {
    EXPECT_EQ(send(sock, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
}

// What one read of `sock` returns.
std::string read_once(int sock) {
    std::string chunk(256 * 1024, '\0');
    const ssize_t got = recv(sock, chunk.data(), chunk.size(), 0);
    chunk.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return chunk;
}

// Sends `request` on one connection and reads until the server closes it.
std::string exchange_on(std::uint16_t port, const std::string& request) {
    const int sock = connect_to(port);
    send_text(sock, request);
    std::string reply;
    for (std::string got; !(got = read_once(sock)).empty();) {
        reply += got;
    }
    close(sock);
    return reply;
}

// The sockets of `socks` that became readable within `patience`, once at
// least `wanted` of them have (or the time is up).
std::vector<int> readable(const std::vector<int>& socks, std::size_t wanted, std::chrono::milliseconds patience) {
    std::vector<pollfd> polled;
    for (const int sock : socks) {
        polled.push_back({sock, POLLIN, 0});
    }
    const auto give_up = std::chrono::steady_clock::now() + patience;
    std::vector<int> ready;
    while (ready.size() < wanted && std::chrono::steady_clock::now() < give_up) {
        poll(polled.data(), polled.size(), 100);
        ready.clear();
        for (const pollfd& entry : polled) {
            if ((entry.revents & (POLLIN | POLLHUP)) != 0) {
                ready.push_back(entry.fd);
            }
        }
    }
    return ready;
}

// A field of /proc/PID/status, e.g. "Threads".
long process_status(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

// User and system time the process has used so far.
double cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; fields >> field && index <= 15; ++index) {
        if (index >= 14) {
            ticks += std::stod(field);  // utime, stime
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A reply without its "Date" line, which changes from second to second.
std::string without_date(std::string reply) {
    const std::size_t date = reply.find("\r\nDate: ");
    if (date != std::string::npos) {
        reply.erase(date + 2, reply.find("\r\n", date + 2) - date);
    }
    return reply;
}

const std::string bad_400 = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
const std::string busy_503 = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// The real veltanor-serve on a free port, optionally with at most
// `descriptors` open files.
struct SpawnedServer {
    explicit SpawnedServer(rlim_t descriptors = 0) {
        int output[2];
        EXPECT_EQ(pipe(output), 0);
        pid = fork();
        if (pid == 0) {
            dup2(output[1], STDOUT_FILENO);
            close_range(3, ~0U, 0);  // the test's own sockets stay out of its count
            if (descriptors != 0) {
                const rlimit limit{descriptors, descriptors};
                setrlimit(RLIMIT_NOFILE, &limit);
            }
            char program[] = VELTANOR_SERVE;
            char port_flag[] = "--port";
            char any_port[] = "0";
            char* arguments[] = {program, port_flag, any_port, nullptr};
            execv(program, arguments);
            _exit(127);
        }
        close(output[1]);
        FILE* lines = fdopen(output[0], "r");
        char line[256] = {};
        EXPECT_NE(std::fgets(line, sizeof line, lines), nullptr);
        first_line = line;
        std::fclose(lines);
        unsigned number = 0;
        EXPECT_EQ(std::sscanf(line, "http://127.0.0.1:%u/", &number), 1) << line;
        port = static_cast<std::uint16_t>(number);
    }
    ~SpawnedServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    SpawnedServer(const SpawnedServer&) = delete;
    SpawnedServer& operator=(const SpawnedServer&) = delete;

    pid_t pid = 0;
    std::uint16_t port = 0;
    std::string first_line;
};

// One server for the tests that leave it as they found it.
class RunningServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new SpawnedServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static std::string exchange(const std::string& request) { return exchange_on(server_->port, request); }

    static inline SpawnedServer* server_ = nullptr;
};

TEST_F(RunningServer, FirstLineIsTheLoopbackAddress) {
    EXPECT_EQ(server_->first_line, "http://127.0.0.1:" + std::to_string(server_->port) + "/\n");
}

TEST_F(RunningServer, AnswersWithTheHostsRulesOverKeptConnections) {
    const std::string origin = "http://127.0.0.1:" + std::to_string(server_->port);
    // Two requests on one connection; the second asks to close it.
    const std::string reply = exchange(
        "GET /development/ HTTP/1.1\r\nHost: x\r\n\r\n"
        "GET /geo-country?x HTTP/1.1\r\nHost: x\r\nRange: bytes=0-3\r\nConnection: close\r\n\r\n");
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
    const std::string head = exchange("HEAD /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(head.starts_with("HTTP/1.1 200 OK\r\n")) << head;
    EXPECT_TRUE(head.ends_with("\r\n\r\n")) << head;
    EXPECT_EQ(head.find("<title>"), std::string::npos);

    for (const char* request : {"NONSENSE\r\n\r\n", "GET /caf\xC3\xA9 HTTP/1.1\r\nHost: x\r\n\r\n",
                                "GET / HTTP/1.1\r\nHost: x\r\nBad Name: x\r\n\r\n",
                                "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
                                "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: many\r\n\r\n",
                                "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab"}) {
        EXPECT_EQ(without_date(exchange(request)), bad_400) << request;
    }
}

// What a careful HTTP server answers where the serving rules alone would give
// the root page or mislabel a file.
TEST_F(RunningServer, RefusesWhatItDoesNotServeAndLabelsWhatItServes) {
    struct CarefulCase {
        std::string request;
        std::string status_line;
        std::string header_line;  // one the answer must carry
    };
    const std::string close = "Connection: close\r\n\r\n";
    for (const CarefulCase& c : std::vector<CarefulCase>{
             // 200 to CONNECT would mean a tunnel was made.
             {"CONNECT 127.0.0.1:9 HTTP/1.1\r\nHost: 127.0.0.1:9\r\n" + close, "HTTP/1.1 405 Method Not Allowed",
              "Allow: GET, HEAD"},
             {"OPTIONS * HTTP/1.1\r\nHost: x\r\n" + close, "HTTP/1.1 405 Method Not Allowed", "Allow: GET, HEAD"},
             {"DELETE /index.html HTTP/1.1\r\nHost: x\r\n" + close, "HTTP/1.1 405 Method Not Allowed",
              "Allow: GET, HEAD"},
             {"BREW /index.html HTTP/1.1\r\nHost: x\r\n" + close, "HTTP/1.1 501 Not Implemented", "Content-Length: 0"},
             {"GET / HTTP/1.1\r\nHost: a b\r\n" + close, "HTTP/1.1 400 Bad Request", "Content-Length: 0"},
             // A missing picture gets the root page, labelled as the page it is.
             {"GET /development/images/flags/missing.svg HTTP/1.1\r\nHost: x\r\n" + close, "HTTP/1.1 200 OK",
              "Content-Type: text/html"},
             {"GET /development/images/flags/en.svg HTTP/1.1\r\nHost: x\r\n" + close, "HTTP/1.1 200 OK",
              "Content-Type: image/svg+xml"},
             {"GET /fonts/Andika-Regular.woff2 HTTP/1.1\r\nHost: x\r\n" + close, "HTTP/1.1 200 OK",
              "Content-Type: font/woff2"}}) {
        const std::string reply = exchange(c.request);
        const std::string head = reply.substr(0, reply.find("\r\n\r\n") + 2);
        EXPECT_TRUE(head.starts_with(c.status_line + "\r\n")) << c.request << head;
        EXPECT_NE(head.find("\r\n" + c.header_line + "\r\n"), std::string::npos) << c.request << head;
    }
}

// The finer rules of HTTP/1.1, each against a request it answered wrongly
// before: the status line and one header of the last answer on the connection.
TEST_F(RunningServer, AnswersByTheFinerRulesOfHttp) {
    struct FinerCase {
        std::string request;
        std::string status_line;
        std::string header_line;
    };
    const std::string own = "127.0.0.1:" + std::to_string(server_->port);
    const std::string flag = "/development/images/flags/en.svg";
    const std::string host = "Host: x\r\n";
    const std::string close = "Connection: close\r\n\r\n";
    const std::string ok = "HTTP/1.1 200 OK";
    const std::string svg = "Content-Type: image/svg+xml";
    for (const FinerCase& c : std::vector<FinerCase>{
             // A client that waits to be told to send its body hears the answer at once.
             {"POST / HTTP/1.1\r\n" + host + "Expect: 100-continue\r\nContent-Length: 5\r\n\r\n",
              "HTTP/1.1 405 Method Not Allowed", "Connection: close"},
             {"GET " + flag + " HTTP/1.1\r\n" + host + "Expect: 100-continue\r\nContent-Length: 5\r\n\r\n", ok, svg},
             // The scheme and host of an absolute target in any case; no other origin.
             {"GET HTTP://" + own + flag + " HTTP/1.1\r\n" + host + close, ok, svg},
             {"GET http://" + own + flag + " HTTP/1.1\r\n" + host + close, ok, svg},
             {"GET http://example.com" + flag + " HTTP/1.1\r\nHost: " + own + "\r\n" + close,
              "HTTP/1.1 421 Misdirected Request", "Content-Length: 0"},
             // The authority and asterisk forms belong to CONNECT and OPTIONS.
             {"GET " + own + " HTTP/1.1\r\n" + host + close, "HTTP/1.1 400 Bad Request", "Connection: close"},
             {"GET * HTTP/1.1\r\n" + host + close, "HTTP/1.1 400 Bad Request", "Connection: close"},
             // An empty line before a request, or after a body on a kept connection.
             {"\r\nGET " + flag + " HTTP/1.1\r\n" + host + close, ok, svg},
             {"POST / HTTP/1.1\r\n" + host + "Content-Length: 2\r\n\r\nab\r\nGET " + flag + " HTTP/1.1\r\n" + host +
                  close,
              ok, svg},
             // HTTP/2 is not spoken here; a later HTTP/1 is read as HTTP/1.1.
             {"GET / HTTP/2.0\r\n" + host + "\r\n", "HTTP/1.1 505 HTTP Version Not Supported", "Connection: close"},
             {"PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", "HTTP/1.1 505 HTTP Version Not Supported", "Content-Length: 0"},
             {"GET " + flag + " HTTP/1.2\r\n" + host + close, ok, svg}}) {
        const std::string reply = exchange(c.request);
        const std::size_t last = std::min(reply.rfind("HTTP/1.1 "), reply.size());
        const std::string head = reply.substr(last, reply.find("\r\n\r\n", last) + 2 - last);
        EXPECT_TRUE(head.starts_with(c.status_line + "\r\n")) << c.request << head;
        EXPECT_NE(head.find("\r\n" + c.header_line + "\r\n"), std::string::npos) << c.request << head;
    }
}

// Every answer carries the time it was made, e.g. "Sun, 06 Nov 1994 08:49:37 GMT".
TEST_F(RunningServer, EveryAnswerIsDated) {
    const std::regex dated(
        "\r\nDate: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-9]{2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
        "[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} GMT\r\n");
    for (const std::string request :
         {"GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HEAD /missing HTTP/1.0\r\n\r\n",
          "POST / HTTP/1.0\r\n\r\n", "NONSENSE\r\n\r\n"}) {
        const std::string reply = exchange(request);
        const std::string head = reply.substr(0, reply.find("\r\n\r\n") + 2);
        EXPECT_TRUE(std::regex_search(head, dated)) << request << head;
    }
}

// The server's limits, each against a request that broke them before.
const std::string small_file = "/development/js/speech-prompt-config.js";

std::string request_of_size(std::size_t size) {
    const std::string start = "GET " + small_file + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nX-Fill: ";
    return start + std::string(size - start.size() - 4, 'f') + "\r\n\r\n";
}

TEST_F(RunningServer, HeadsUpTo64KiBCountingTheBlankLine) {
    for (const auto& [size, status] : std::vector<std::pair<std::size_t, std::string>>{
             {65'536, "HTTP/1.1 200 OK\r\n"}, {65'537, bad_400}, {66'000, bad_400}, {70'000, bad_400}}) {
        const std::string request = request_of_size(size);
        ASSERT_EQ(request.size(), size);
        EXPECT_TRUE(without_date(exchange(request)).starts_with(status)) << size;
    }
}

TEST_F(RunningServer, BodiesAreDroppedAsTheyStreamAndLongOnesRefused) {
    EXPECT_EQ(without_date(exchange("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1099511627776\r\n\r\n")),
              "HTTP/1.1 413 Content Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // A body at the limit is skipped, and the request after it answered.
    const std::string reply =
        exchange("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1048576\r\n\r\n" + std::string(1 << 20, 'b') + "GET " +
                 small_file + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 405 Method Not Allowed\r\n")) << reply.substr(0, 200);
    EXPECT_NE(reply.find("HTTP/1.1 200 OK\r\n", 1), std::string::npos);
    EXPECT_NE(reply.find("Connection: close"), std::string::npos);
}

// A client that sends its whole body before it reads, as most do: the server
// reads on after its 413, so the client's sending ends well and the answer
// waits for it, instead of a reset that fails the sending.
TEST_F(RunningServer, ALongBodyStreamedWholeGets413) {
    const int sock = connect_to(server_->port);
    const std::size_t body = 12 << 20;
    send_text(sock, "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body) + "\r\n\r\n");
    const std::string piece(64 * 1024, 'b');
    std::size_t sent = 0;
    while (sent < body && send(sock, piece.data(), piece.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(piece.size())) {
        sent += piece.size();
    }
    EXPECT_EQ(sent, body) << std::strerror(errno);
    shutdown(sock, SHUT_WR);
    std::string reply;
    for (std::string got; !(got = read_once(sock)).empty();) {
        reply += got;
    }
    close(sock);
    EXPECT_EQ(without_date(reply), "HTTP/1.1 413 Content Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

TEST_F(RunningServer, AFoldedLineInTwoWritesAndAMissingHostGet400) {
    for (const auto& [first, second] : std::vector<std::pair<std::string, std::string>>{
             {"GET / HTTP/1.1\r\nHost: x\r\nA: b\r\n", " c\r\nC: d\r\nConnection: close\r\n\r\n"},
             {"GET / HTTP/1.1\r\nHost: x\r\nA: b\r\n c", "\r\nConnection: close\r\n\r\n"},
             {"GET / HTTP/1.1\r\nConnection: close\r\n", "\r\n"},
             {"GET / HTTP/1.1\r\nHost: x\r\n", "Host: y\r\nConnection: close\r\n\r\n"}}) {
        const int sock = connect_to(server_->port);
        send_text(sock, first);
        // Most likely read on its own; the answer must not depend on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        send_text(sock, second);
        std::string reply;
        for (std::string got; !(got = read_once(sock)).empty();) {
            reply += got;
        }
        close(sock);
        EXPECT_EQ(without_date(reply), bad_400) << first << second;
    }
}

// Head and body of a small response reach the client together: sent apart,
// the body waits under Nagle's algorithm for the client's delayed
// acknowledgement of the head, about 40 ms on every request of a kept connection.
TEST_F(RunningServer, SmallResponsesOnAKeptConnectionArriveWhole) {
    const int sock = connect_to(server_->port);
    for (int request = 0; request < 20; ++request) {
        send_text(sock, "GET " + small_file + " HTTP/1.1\r\nHost: x\r\n\r\n");
        const std::string reply = read_once(sock);
        const std::size_t head_end = reply.find("\r\n\r\n");
        ASSERT_NE(head_end, std::string::npos) << request << ": " << reply;
        const std::size_t length_at = reply.find("Content-Length: ");
        ASSERT_LT(length_at, head_end) << reply;
        EXPECT_EQ(reply.size() - head_end - 4, std::stoul(reply.substr(length_at + 16))) << request << ": " << reply;
    }
    close(sock);
}

// Whether a client is served again within a few seconds, once the server
// has seen the clients before it go.
bool answered_again(std::uint16_t port) {
    std::string reply;
    for (int attempt = 0; attempt < 100 && !reply.starts_with("HTTP/1.1 200"); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        reply = exchange_on(port, "GET " + small_file + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    }
    return reply.starts_with("HTTP/1.1 200 OK\r\n");
}

// Whether each of `socks` is closed by the server within `patience`.
bool all_closed(const std::vector<int>& socks, std::chrono::seconds patience) {
    if (readable(socks, socks.size(), patience).size() != socks.size()) {
        return false;
    }
    return std::all_of(socks.begin(), socks.end(), [](int sock) { return read_once(sock).empty(); });
}

TEST(ServerLimits, ManyIdleClientsHoldNeitherThreadsNorTheServer) {
    const SpawnedServer server;
    std::vector<int> idle;
    for (int client = 0; client < 200; ++client) {
        idle.push_back(connect_to(server.port));
    }
    // 128 places: each client beyond them takes the place of the one that has
    // been idle longest, which is closed; the newest 128 stay.
    const std::vector<int> oldest(idle.begin(), idle.begin() + 72);
    EXPECT_TRUE(all_closed(oldest, std::chrono::seconds(10)));
    EXPECT_TRUE(readable(std::vector<int>(idle.begin() + 72, idle.end()), 1, std::chrono::milliseconds(200)).empty());
    EXPECT_LE(process_status(server.pid, "Threads"), 8);
    for (const int sock : idle) {
        close(sock);
    }
    EXPECT_TRUE(answered_again(server.port));
}

// 128 clients that send their heads a byte now and then held every place for
// the whole request deadline, and every new client got 503.
TEST(ServerLimits, ClientsTricklingTheirHeadsGiveWayToNewOnes) {
    const SpawnedServer server;
    std::vector<int> slow;
    for (int client = 0; client < 128; ++client) {
        slow.push_back(connect_to(server.port));
        send_text(slow.back(), "GET " + small_file + " HTTP/1.1\r\nHo");
    }
    // New clients are answered at once. They keep their connections, so
    // each needs a place of its own.
    std::vector<int> fresh;
    for (int client = 0; client < 8; ++client) {
        fresh.push_back(connect_to(server.port));
        send_text(fresh.back(), "GET " + small_file + " HTTP/1.1\r\nHost: x\r\n\r\n");
        const std::string reply = read_once(fresh.back());
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 OK\r\n")) << client << ": " << reply.substr(0, 100);
    }
    // The eight that had waited longest made way; the newest still holds its
    // place and is answered once its head is whole.
    EXPECT_TRUE(all_closed(std::vector<int>(slow.begin(), slow.begin() + 8), std::chrono::seconds(10)));
    send_text(slow.back(), "st: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(read_once(slow.back()).starts_with("HTTP/1.1 200 OK\r\n"));
    for (const int sock : slow) {
        close(sock);
    }
    for (const int sock : fresh) {
        close(sock);
    }
}

// 130 clients that asked for the font over and over and never read held
// every place until the send deadline, 30 s, and every new client got 503.
TEST(ServerLimits, ClientsThatNeverReadGiveWayToNewOnes) {
    const SpawnedServer server;
    std::string requests;
    for (int request = 0; request < 20; ++request) {
        requests += "GET /fonts/Andika-Regular.woff2 HTTP/1.1\r\nHost: x\r\n\r\n";
    }
    std::vector<int> unread;
    for (int client = 0; client < 130; ++client) {
        unread.push_back(connect_reading_little(server.port));
        send_text(unread.back(), requests);
    }
    // Served within moments (the server may need one to fill their buffers),
    // far within the deadline; the connections that never read still hold.
    EXPECT_TRUE(answered_again(server.port));
    EXPECT_TRUE(answered_again(server.port));
    for (const int sock : unread) {
        close(sock);
    }
}

TEST(ServerLimits, OutOfDescriptorsItRestsAnswersAndRecovers) {
    const SpawnedServer server(32);
    std::vector<int> idle;
    for (int client = 0; client < 40; ++client) {
        idle.push_back(connect_to(server.port));
    }
    // Those beyond the last descriptor are answered instead of left waiting.
    const std::vector<int> told = readable(idle, 1, std::chrono::seconds(10));
    EXPECT_FALSE(told.empty());
    for (const int sock : told) {
        EXPECT_EQ(without_date(read_once(sock)), busy_503);
    }
    // Idle while out of descriptors: no accept loop spinning (it used a whole core).
    const double before = cpu_seconds(server.pid);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(cpu_seconds(server.pid) - before, 0.3);
    EXPECT_EQ(without_date(exchange_on(server.port, "GET / HTTP/1.1\r\nHost: x\r\n\r\n")), busy_503);

    for (const int sock : idle) {
        close(sock);
    }
    EXPECT_TRUE(answered_again(server.port));
}

// The deadlines, on a server in this process with short ones and room for
// one connection.
class ServerDeadlines : public ::testing::Test {
protected:
    ServerDeadlines()
        : server_(0, ServerLimits{RequestLimits{}, 1, std::chrono::milliseconds(300), std::chrono::milliseconds(300),
                                  std::chrono::milliseconds(100), 2}),
          serving_([this] { server_.serve(handler_); }) {}
    ~ServerDeadlines() override {
        server_.stop();
        serving_.join();
    }

    // Whether a second client is answered 200 within a few seconds, that is
    // once the first connection has given its place back.
    bool second_client_served() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string reply =
                exchange_on(server_.port(), "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
            if (reply.starts_with("HTTP/1.1 200")) {
                return true;
            }
            EXPECT_EQ(without_date(reply), busy_503);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    static constexpr std::size_t big_body = 32 << 20;
    const RequestHandler handler_ = [](const HttpRequestHead& head) {
        return AssetResponse{200, "OK", {}, std::vector<std::uint8_t>(head.target == "/big" ? big_body : 2, 'x')};
    };
    LoopbackServer server_;
    std::thread serving_;
};

TEST_F(ServerDeadlines, AHeadTrickledByteByByteIsCutOff) {
    const int sock = connect_to(server_.port());
    send_text(sock, "GET / HTTP/1.1\r\nHost: x\r\n");
    bool cut = false;
    for (int line = 0; line < 100 && !cut; ++line) {  // five seconds of trickle
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pollfd entry{sock, POLLIN, 0};
        cut = send(sock, "X", 1, MSG_NOSIGNAL) != 1 || (poll(&entry, 1, 0) == 1 && read_once(sock).empty());
    }
    EXPECT_TRUE(cut);
    close(sock);
    EXPECT_TRUE(second_client_served());
}

// How much a client receives until the server closes the connection.
std::size_t received_until_closed(int sock) {
    std::size_t received = 0;
    for (std::string got; !(got = read_once(sock)).empty();) {
        received += got.size();
    }
    close(sock);
    return received;
}

TEST_F(ServerDeadlines, AClientThatDoesNotReadIsDropped) {
    const int sock = connect_reading_little(server_.port());
    send_text(sock, "GET /big HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(second_client_served());
    EXPECT_LT(received_until_closed(sock), big_body);
}

// With no newcomer to give its place to, a client that does not read is
// dropped at the send deadline all the same.
TEST_F(ServerDeadlines, AClientThatDoesNotReadIsDroppedAtTheDeadline) {
    const int sock = connect_reading_little(server_.port());
    send_text(sock, "GET /big HTTP/1.1\r\nHost: x\r\n\r\n");
    std::this_thread::sleep_for(std::chrono::seconds(2));  // well past it, however busy the machine
    EXPECT_LT(received_until_closed(sock), big_body);
}

}  // namespace
}  // namespace veltanor
