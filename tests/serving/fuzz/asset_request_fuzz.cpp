// libFuzzer target: arbitrary request addresses, methods and headers (or a
// raw HTTP request head, read and answered as the development server does)
// through the serving rules, with and without configured security options.
//
// Input: byte 0 picks the form (bit 0: raw HTTP head, bit 1: security
// options on, except for a raw head, bit 2: a request record made without
// the checks of make_asset_request); the rest is either the head (the blank
// line that ends it is added), or lines: address, method, then "name:value"
// headers.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "src/devserver/request_reader.hpp"
#include "src/devserver/site_answer.hpp"
#include "src/serving/asset_request.hpp"
#include "tests/serving/serving_fixture.hpp"

namespace {

using namespace veltanor;
using namespace veltanor::testing;

const FixtureSite& fixture() {
    static const FixtureSite site(site_like_files());
    return site;
}

const SecurityOptions& configured_security() {
    static const SecurityOptions security = [] {
        SecurityOptions options;
        options.content_policy = std::string("default-src 'self'; script-src 'self'");
        options.keep_policy_directives = std::vector<std::string>{"style-src"};
        ExtraHeaders extra;
        extra.values[0] = std::string("true");
        extra.values[4] = std::vector<std::string>{"600", "60"};
        options.extra_headers = extra;
        return options;
    }();
    return security;
}

HeaderList header_lines(std::string_view& rest) {
    HeaderList headers;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        const std::size_t colon = std::min(line.find(':'), line.size());
        headers.emplace_back(std::string(line.substr(0, colon)),
                             std::string(line.substr(std::min(colon + 1, line.size()))));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return headers;
}

std::string_view next_line(std::string_view& rest) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    return line;
}

void check(const AssetResponse& response, std::string_view origin, bool development_server = false) {
    // The development server alone refuses methods and other origins, with no body.
    if (development_server && (response.status == 405 || response.status == 501 || response.status == 421)) {
        if (!response.body.empty()) std::abort();
        return;
    }
    // The fixture holds a readable root page, so nothing is ever a 500.
    if (response.status == 400) {
        if (!response.body.empty() || !response.headers.empty()) std::abort();
        return;
    }
    if (response.status != 200 || response.headers.empty() ||
        response.headers.front().first != "Access-Control-Allow-Origin" ||
        response.headers.front().second != origin) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t form = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const EmbeddedAssetStore store = fixture().store();
    const ServingSettings settings{host_origin, (form & 2) != 0 ? &configured_security() : nullptr};

    if ((form & 1) != 0) {
        const std::string_view dev_origin = "http://127.0.0.1:8765";
        RequestReader reader(RequestLimits{});
        reader.take(std::string(rest) + "\r\n");
        if (reader.state() == RequestReader::State::complete) {
            check(answer_site_request(reader.head(), store, dev_origin), dev_origin, true);
        } else if (reader.state() == RequestReader::State::refused) {
            const AssetResponse refusal = reader.refusal();
            if ((refusal.status != 400 && refusal.status != 413 && refusal.status != 505) || !refusal.body.empty())
                std::abort();
        }
        return 0;
    }
    const std::string_view address = next_line(rest);
    const std::string_view method = next_line(rest);
    HeaderList headers = header_lines(rest);
    if ((form & 4) != 0) {
        const AssetRequest unchecked{std::string(address), std::string(method), std::move(headers)};
        const AssetResponse response = respond_to_asset_request(unchecked, store, settings);
        if (response.status != 200) std::abort();
        check(response, host_origin);
        return 0;
    }
    check(respond_to_request_text(address, method, headers, store, settings), host_origin);
    return 0;
}
