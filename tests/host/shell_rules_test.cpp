// The shell's pure rules: the host's origin and start address, which links
// leave the window, which media requests are granted, the worker count, the
// window's placement, the icon checks and when a crashed page is reloaded.

#include "src/shell/crash_recovery_policy.hpp"
#include "src/shell/external_links.hpp"
#include "src/shell/host_origin.hpp"
#include "src/shell/permissions.hpp"
#include "src/shell/window_icon.hpp"
#include "src/shell/window_placement.hpp"
#include "src/shell/worker_pool.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace veltanor {
namespace {

TEST(HostOrigin, StartAddressOfTheApplicationPath) {
    EXPECT_EQ(start_address_for("index.html"), "veltanor://veltanor.localhost/");
    EXPECT_EQ(start_address_for("/index.html"), "veltanor://veltanor.localhost/");
    EXPECT_EQ(start_address_for("development/about.html"), "veltanor://veltanor.localhost/development/about.html");
}

TEST(HostOrigin, OriginsOfAddresses) {
    const struct {
        const char* uri;
        const char* origin;
    } cases[] = {
        {"veltanor://veltanor.localhost/", "veltanor://veltanor.localhost"},
        {"VELTANOR://Veltanor.Localhost/development/index.html?x#y", "veltanor://veltanor.localhost"},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080"},
        {"https://user:secret@example.org/", "https://example.org"},
        {"about:blank", ""},
        {"data:text/html,hi", ""},
        {"blob:veltanor://veltanor.localhost/1234", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(origin_of(c.uri), c.origin) << c.uri;
    EXPECT_TRUE(is_host_origin("veltanor://veltanor.localhost/development/module1.html"));
    EXPECT_FALSE(is_host_origin("veltanor://veltanor.localhost.example.org/"));
    EXPECT_FALSE(is_host_origin("veltanor://other.localhost/"));
    EXPECT_FALSE(is_host_origin("http://veltanor.localhost/"));
}

TEST(ExternalLinks, OnlyOtherOriginsLeaveTheWindow) {
    EXPECT_TRUE(opens_outside("https://webkitgtk.org/"));
    EXPECT_TRUE(opens_outside("http://127.0.0.1:9/"));
    EXPECT_TRUE(opens_outside("veltanor://evil.localhost/"));
    EXPECT_FALSE(opens_outside("veltanor://veltanor.localhost/development/index.html"));
    EXPECT_FALSE(opens_outside("about:blank"));
    EXPECT_FALSE(opens_outside("javascript:void(0)"));
}

TEST(Permissions, OnlyAudioFromTheHostsOwnOrigin) {
    const std::string own = "veltanor://veltanor.localhost/development/index.html";
    EXPECT_TRUE(grants_media_request(own, {true, false, false}));
    EXPECT_FALSE(grants_media_request(own, {false, true, false}));  // camera
    EXPECT_FALSE(grants_media_request(own, {true, true, false}));   // camera with the microphone
    EXPECT_FALSE(grants_media_request(own, {false, false, true}));  // the screen
    EXPECT_FALSE(grants_media_request(own, {false, false, false}));
    EXPECT_FALSE(grants_media_request("http://127.0.0.1:8080/", {true, false, false}));
    EXPECT_FALSE(grants_media_request("", {true, false, false}));
}

TEST(WorkerPool, CountFromTheVariableOrTheProcessors) {
    EXPECT_EQ(worker_count(std::nullopt, 8), 8u);
    EXPECT_EQ(worker_count(std::nullopt, 0), 1u);
    EXPECT_EQ(worker_count("3", 8), 3u);
    for (const char* unusable : {"", "0", "-2", "two", "4x", " 4", "99999"})
        EXPECT_EQ(worker_count(unusable, 8), 8u) << '"' << unusable << '"';
}

TEST(WindowPlacement, ContentSizeForTheScaleFactor) {
    EXPECT_EQ(device_size(396, 704, 1.0).width, 396);
    EXPECT_EQ(device_size(396, 704, 1.5).width, 594);
    EXPECT_EQ(device_size(396, 704, 1.5).height, 1056);
    EXPECT_EQ(device_size(396, 704, 2.0).height, 1408);
    EXPECT_EQ(device_size(396, 704, 0.0).width, 396);  // unknown scale counts as 1
}

TEST(WindowPlacement, CentredCountingTheFrame) {
    const PixelRect work_area{0, 0, 1280, 1024};
    const auto bare = centred_frame(work_area, {396, 704}, {});
    EXPECT_EQ(bare.x, 442);
    EXPECT_EQ(bare.y, 160);
    // A 30-pixel title bar and 1-pixel borders move the frame, not the content.
    const auto framed = centred_frame(work_area, {396, 704}, {1, 1, 30, 1});
    EXPECT_EQ(framed.x, 441);
    EXPECT_EQ(framed.y, 144);
    EXPECT_EQ(framed.width, 398);
    EXPECT_EQ(framed.height, 735);
    // A panel at the top shifts the work area; a too small area keeps the corner.
    EXPECT_EQ(centred_frame({0, 32, 1280, 992}, {396, 704}, {}).y, 176);
    EXPECT_EQ(centred_frame({10, 20, 300, 300}, {396, 704}, {}).x, 10);
    EXPECT_EQ(centred_frame({10, 20, 300, 300}, {396, 704}, {}).y, 20);
}

TEST(WindowIcon, ChecksOfThePixels) {
    EXPECT_FALSE(icon_problem(4096, 32, 32));
    EXPECT_FALSE(icon_problem(4, 1, 1));
    EXPECT_TRUE(icon_problem(0, 0, 32));
    EXPECT_TRUE(icon_problem(0, 32, 0));
    EXPECT_TRUE(icon_problem(4095, 32, 32));  // not a multiple of 4
    EXPECT_TRUE(icon_problem(4092, 32, 32));  // a multiple of 4, but not 4 x 32 x 32
    EXPECT_TRUE(icon_problem(8192, 32, 32));
}

TEST(WindowIcon, SizesOfEncodedImages) {
    EXPECT_FALSE(image_size_problem(4096, 4096));
    EXPECT_FALSE(image_size_problem(16777216, 1));
    EXPECT_EQ(image_size_problem(4097, 4096),
              "the image is 4097 x 4096 pixels, more than the 16777216 (4096 x 4096) an image may have");
    EXPECT_TRUE(image_size_problem(UINT32_MAX, UINT32_MAX));  // the product does not wrap
}

TEST(CrashRecoveryPolicy, ReloadsUntilTheProcessKeepsEnding) {
    using namespace std::chrono_literals;
    const CrashRecoveryPolicy::Clock::time_point start{};
    CrashRecoveryPolicy policy(3, 60s);
    EXPECT_TRUE(policy.should_reload(start));
    EXPECT_TRUE(policy.should_reload(start + 10s));
    EXPECT_TRUE(policy.should_reload(start + 20s));
    EXPECT_FALSE(policy.should_reload(start + 30s));  // a fourth within the minute
    // Once the first has aged out of the window there is room again.
    EXPECT_TRUE(policy.should_reload(start + 60s));
    EXPECT_FALSE(policy.should_reload(start + 61s));
    // Crashes far apart are always recovered.
    CrashRecoveryPolicy sparse(3, 60s);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(sparse.should_reload(start + i * 61s));
}

}  // namespace
}  // namespace veltanor
