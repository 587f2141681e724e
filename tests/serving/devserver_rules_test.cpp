// The development server's own rules, apart from its sockets: which methods
// it serves, which Host values and targets it takes, how each answer is
// labelled and dated, and which connection gives its place up to a newcomer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "src/devserver/connection_slots.hpp"
#include "src/devserver/host_field.hpp"
#include "src/devserver/http_date.hpp"
#include "src/devserver/request_target.hpp"
#include "src/devserver/served_methods.hpp"
#include "src/devserver/site_answer.hpp"
#include "tests/serving/serving_fixture.hpp"

namespace veltanor::testing {
namespace {

TEST(ServedMethods, OnlyGetAndHeadAreServed) {
    struct MethodCase {
        std::string method;
        int status;  // 0: served
        std::string allow;
    };
    for (const MethodCase& c : std::vector<MethodCase>{
             {"GET", 0, ""},
             {"HEAD", 0, ""},
             // A 2xx to CONNECT would tell the client a tunnel was made.
             {"CONNECT", 405, "GET, HEAD"},
             {"POST", 405, "GET, HEAD"},
             {"PUT", 405, "GET, HEAD"},
             {"DELETE", 405, "GET, HEAD"},
             {"OPTIONS", 405, "GET, HEAD"},
             {"TRACE", 405, "GET, HEAD"},
             {"PATCH", 405, "GET, HEAD"},
             // Methods are case-sensitive: these are none the server knows.
             {"get", 501, "<absent>"},
             {"Connect", 501, "<absent>"},
             {"BREW", 501, "<absent>"},
             {"PROPFIND", 501, "<absent>"}}) {
        const std::optional<AssetResponse> refusal = unserved_method_refusal(c.method);
        if (c.status == 0) {
            EXPECT_FALSE(refusal) << c.method;
            continue;
        }
        ASSERT_TRUE(refusal) << c.method;
        EXPECT_EQ(refusal->status, c.status) << c.method;
        EXPECT_EQ(header(*refusal, "Allow"), c.allow) << c.method;
        EXPECT_TRUE(refusal->body.empty()) << c.method;
    }
}

TEST(HostField, TakesHostsWithAnOptionalPortOnly) {
    for (const auto& [value, valid] : std::vector<std::pair<std::string, bool>>{
             {"127.0.0.1:8765", true},
             {"localhost", true},
             {"veltanor.localhost", true},
             {"x", true},
             {"", true},  // sent for a target without authority
             {"a-b_c~d.e", true},
             {"%41b", true},
             {"sub!$&'()*+,;=x", true},
             {"host:", true},  // the port may be empty
             {"[::1]", true},
             {"[::1]:8765", true},
             {"[::ffff:127.0.0.1]", true},
             {"[v1.x:y]", true},
             {"a b", false},
             {"a\tb", false},
             {"a/b", false},
             {"a?b", false},
             {"a#b", false},
             {"user@host", false},
             {"a:b:c", false},
             {"host:80a", false},
             {"host:-1", false},
             {"%4", false},
             {"%zz", false},
             {"caf\xC3\xA9", false},
             {"[::1", false},
             {"::1", false},
             {"[::1]x", false},
             {"[::1]:x", false},
             {"[127.0.0.1]", false},
             {"[]", false},
             {"[v1.]", false},
             {"[v.x]", false},
             {std::string("[::1\0]", 6), false},
             {"[::1%25eth0]", false}}) {
        EXPECT_EQ(is_valid_host_field(value), valid) << '"' << value << '"';
    }
}

TEST(RequestTarget, EachFormWithTheMethodsThatTakeIt) {
    struct TargetCase {
        std::string target;
        TargetForm form;
        std::vector<std::string> methods;  // those it fits, of GET, OPTIONS and CONNECT
    };
    using enum TargetForm;
    for (const TargetCase& c : std::vector<TargetCase>{{"/", origin, {"GET", "OPTIONS"}},
                                                       {"/a/b?c=d", origin, {"GET", "OPTIONS"}},
                                                       {"//a", origin, {"GET", "OPTIONS"}},
                                                       {"http://127.0.0.1:8765/a", absolute, {"GET", "OPTIONS"}},
                                                       {"HTTP://127.0.0.1:8765", absolute, {"GET", "OPTIONS"}},
                                                       {"https://example.com/", absolute, {"GET", "OPTIONS"}},
                                                       {"http://[::1]:80/", absolute, {"GET", "OPTIONS"}},
                                                       {"urn:isbn:0451450523", absolute, {"GET", "OPTIONS"}},
                                                       {"127.0.0.1:8765", authority, {"CONNECT"}},
                                                       {"localhost:8765", authority, {"CONNECT"}},
                                                       {"[::1]:443", authority, {"CONNECT"}},
                                                       {"*", asterisk, {"OPTIONS"}},
                                                       // An http address must name a host, and nobody before it.
                                                       {"http:/a", malformed, {}},
                                                       {"http:///a", malformed, {}},
                                                       {"http://:80/a", malformed, {}},
                                                       {"http://user@127.0.0.1:8765/", malformed, {}},
                                                       {"http://127.0.0.1:99999/", malformed, {}},
                                                       {"http://a%zz/", malformed, {}},
                                                       {"index.html", malformed, {}},
                                                       {"1a:b", malformed, {}},
                                                       {":8765", malformed, {}},
                                                       {"**", malformed, {}},
                                                       {"", malformed, {}}}) {
        EXPECT_EQ(request_target_form(c.target), c.form) << c.target;
        for (const std::string method : {"GET", "OPTIONS", "CONNECT"}) {
            const bool fits = std::find(c.methods.begin(), c.methods.end(), method) != c.methods.end();
            EXPECT_EQ(target_fits_method(request_target_form(c.target), method), fits) << method << " " << c.target;
        }
    }
}

TEST(RequestTarget, AnAbsoluteTargetIsAnsweredForTheServersOwnOriginOnly) {
    const std::string_view origin = "http://127.0.0.1:8765";
    for (const auto& [target, address] : std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"http://127.0.0.1:8765/a.svg?x", "http://127.0.0.1:8765/a.svg?x"},
             // Scheme and host are matched without regard to case; the path is not.
             {"HTTP://127.0.0.1:8765/A.svg", "http://127.0.0.1:8765/A.svg"},
             {"hTtP://127.0.0.1:08765/a", "http://127.0.0.1:8765/a"},
             {"http://127.0.0.1:8765", "http://127.0.0.1:8765/"},
             {"http://127.0.0.1:8765?x", "http://127.0.0.1:8765/?x"},
             // Any other origin: another host, port or scheme.
             {"http://example.com/a", std::nullopt},
             {"http://example.com:8765/a", std::nullopt},
             {"http://localhost:8765/a", std::nullopt},
             {"http://127.0.0.1/a", std::nullopt},
             {"http://127.0.0.1:1/a", std::nullopt},
             {"http://127.0.0.1:/a", std::nullopt},
             {"https://127.0.0.1:8765/a", std::nullopt},
             {"ftp://127.0.0.1:8765/a", std::nullopt},
             {"http://127.0.0.1:8765@example.com/", std::nullopt},
             {"http:127.0.0.1:8765/a", std::nullopt}}) {
        EXPECT_EQ(address_under_origin(target, origin), address) << target;
    }
    // Without a port, the scheme's own.
    EXPECT_EQ(address_under_origin("http://127.0.0.1:80/a", "http://127.0.0.1"), "http://127.0.0.1/a");
    EXPECT_EQ(address_under_origin("http://127.0.0.1/a", "http://127.0.0.1:80"), "http://127.0.0.1:80/a");
}

TEST(HttpDate, IsTheFixedLengthFormInUtc) {
    using namespace std::chrono;
    for (const auto& [when, text] : std::vector<std::pair<system_clock::time_point, std::string>>{
             {sys_days{1994y / November / 6} + 8h + 49min + 37s, "Sun, 06 Nov 1994 08:49:37 GMT"},
             {sys_days{1970y / January / 1}, "Thu, 01 Jan 1970 00:00:00 GMT"},
             {sys_days{2000y / February / 29} + 23h + 59min + 59s, "Tue, 29 Feb 2000 23:59:59 GMT"},
             // Parts of a second are dropped, also before 1970.
             {sys_days{2026y / December / 31} + 12h + 999ms, "Thu, 31 Dec 2026 12:00:00 GMT"},
             {sys_days{1970y / January / 1} - 1ms, "Wed, 31 Dec 1969 23:59:59 GMT"}}) {
        EXPECT_EQ(http_date(when), text);
    }
}

// The whole answer, over a site-shaped store.
TEST(SiteAnswer, RefusesUnservedMethodsAndLabelsTheFileServed) {
    const FixtureSite site(site_like_files());
    const EmbeddedAssetStore store = site.store();
    const std::string_view origin = "http://127.0.0.1:8765";
    struct AnswerCase {
        std::string method;
        std::string target;
        int status;
        std::string type;
        std::string body;
    };
    for (const AnswerCase& c : std::vector<AnswerCase>{
             {"GET", "/development/images/flags/en.svg", 200, "image/svg+xml", flag},
             // A missing picture is answered with the root page, and said to be one.
             {"GET", "/development/images/flags/missing.svg", 200, "text/html", root_page},
             {"GET", "/development/images/words/missing.webp", 200, "text/html", root_page},
             {"GET", "/geo-country", 200, "text/html", root_page},
             {"GET", "/fonts/Fredoka.woff2", 200, "font/woff2", font},
             {"GET", "/development/module1", 200, "text/html", module1_page},
             {"GET", "/development/audio/sounds/score-bell.mp3?vtdev=1", 200, "audio/mpeg", score_bell},
             {"GET", "/development/js/audio.js", 200, "text/javascript", script},
             {"GET", "/development/audio/learner/notes.txt", 200, "text/plain", "recorded at home\n"},
             {"HEAD", "/development/images/flags/missing.svg", 200, "text/html", root_page},
             {"GET", "HTTP://127.0.0.1:8765/development/images/flags/en.svg", 200, "image/svg+xml", flag},
             {"GET", "http://example.com/development/images/flags/en.svg", 421, "<absent>", ""},
             {"CONNECT", "127.0.0.1:8765", 405, "<absent>", ""},
             {"POST", "/index.html", 405, "<absent>", ""},
             {"BREW", "/index.html", 501, "<absent>", ""}}) {
        const AssetResponse response = answer_site_request({c.method, c.target, {{"Host", "x"}}}, store, origin);
        EXPECT_EQ(response.status, c.status) << c.method << " " << c.target;
        EXPECT_EQ(header(response, "Content-Type"), c.type) << c.method << " " << c.target;
        EXPECT_EQ(text_of(response.body), c.body) << c.method << " " << c.target;
    }
}

TEST(ConnectionSlots, ANewcomerTakesThePlaceOfTheLongestWaiting) {
    ConnectionSlots slots(3);
    for (const ConnectionSlots::Id id : {1u, 2u, 3u}) {
        const ConnectionSlots::Admission admission = slots.admit(id);
        EXPECT_TRUE(admission.admitted);
        EXPECT_FALSE(admission.displaced);
    }
    // 1 is answered and waits again: 2 has now waited longest.
    EXPECT_TRUE(slots.start_answer(1));
    slots.wait_on_client(1);
    const ConnectionSlots::Admission fourth = slots.admit(4);
    EXPECT_TRUE(fourth.admitted);
    EXPECT_EQ(fourth.displaced, ConnectionSlots::Id{2});
    EXPECT_FALSE(slots.holds(2));
    EXPECT_EQ(slots.held(), 3u);
    // The displaced connection finds its place gone when its request is whole,
    // and its end frees no other place.
    EXPECT_FALSE(slots.start_answer(2));
    slots.wait_on_client(2);
    slots.release(2);
    EXPECT_EQ(slots.held(), 3u);
    EXPECT_EQ(slots.admit(5).displaced, ConnectionSlots::Id{3});
}

// Answers whose clients do not take them give way too, once no connection
// waits for a request; one whose answer moves on again keeps its place.
TEST(ConnectionSlots, AnswersWaitingOnTheirReadersGiveWayNext) {
    ConnectionSlots slots(3);
    for (const ConnectionSlots::Id id : {1u, 2u, 3u}) {
        slots.admit(id);
        EXPECT_TRUE(slots.start_answer(id));
    }
    slots.wait_on_reader(2);
    slots.wait_on_reader(1);
    slots.wait_on_reader(3);
    EXPECT_EQ(slots.admit(4).displaced, ConnectionSlots::Id{2});
    // 4 waits for its request: it goes first, though its wait began last.
    EXPECT_EQ(slots.admit(5).displaced, ConnectionSlots::Id{4});
    EXPECT_TRUE(slots.start_answer(5));
    // 1 takes some of its answer and sends on; 3 has waited longest now.
    EXPECT_TRUE(slots.start_answer(1));
    EXPECT_EQ(slots.admit(6).displaced, ConnectionSlots::Id{3});
    EXPECT_TRUE(slots.start_answer(6));
    EXPECT_FALSE(slots.admit(7).admitted);
    // A displaced connection's answer cannot move on.
    EXPECT_FALSE(slots.start_answer(2));
    EXPECT_TRUE(slots.holds(1) && slots.holds(5) && slots.holds(6));
}

TEST(ConnectionSlots, ConnectionsBeingAnsweredKeepTheirPlaces) {
    ConnectionSlots slots(2);
    slots.admit(1);
    slots.admit(2);
    EXPECT_TRUE(slots.start_answer(1));
    EXPECT_EQ(slots.admit(3).displaced, ConnectionSlots::Id{2});
    EXPECT_TRUE(slots.start_answer(3));
    // Every place is being answered: the newcomer is refused.
    const ConnectionSlots::Admission refused = slots.admit(4);
    EXPECT_FALSE(refused.admitted);
    EXPECT_FALSE(refused.displaced);
    EXPECT_FALSE(slots.holds(4));
    // An answered connection that ends gives its place back.
    slots.release(1);
    const ConnectionSlots::Admission after = slots.admit(5);
    EXPECT_TRUE(after.admitted);
    EXPECT_FALSE(after.displaced);
    EXPECT_TRUE(slots.holds(3));
    EXPECT_TRUE(slots.holds(5));
}

}  // namespace
}  // namespace veltanor::testing
