// The development server's own rules, apart from its sockets: which methods
// it serves, which Host values it takes, how each answer is labelled, and
// which connection gives its place up to a newcomer.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/devserver/connection_slots.hpp"
#include "src/devserver/host_field.hpp"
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
