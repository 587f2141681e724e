// veltanor-serve: the embedded site over HTTP on 127.0.0.1, answered by the
// desktop host's own serving rules (GET and HEAD only, each body labelled by
// the file served: site_answer.hpp), for browser tests and for developers.
//   veltanor-serve [--port N]     (N = 0 picks a free port)
// The first line on standard output is the address it listens on.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "src/devserver/loopback_server.hpp"
#include "src/devserver/site_answer.hpp"
#include "store/embedded_asset_store.hpp"

namespace {

constexpr std::uint16_t default_port = 8765;

int usage() {
    std::fputs("usage: veltanor-serve [--port N]   (0 picks a free port; default 8765)\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace veltanor;
    std::uint16_t port = default_port;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--port" && i + 1 < argc) {
            const std::string_view text = argv[++i];
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
            if (error != std::errc{} || end != text.data() + text.size()) {
                return usage();
            }
        } else {
            return usage();
        }
    }

    try {
        LoopbackServer server(port);
        const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
        std::printf("%s/\n", origin.c_str());
        std::fflush(stdout);

        const EmbeddedAssetStore store = embedded_site_store();
        server.serve([&](const HttpRequestHead& head) { return answer_site_request(head, store, origin); });
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "veltanor-serve: %s\n", error.what());
        return 1;
    }
}
