// The shell's rules without GTK: the host's origin and start address, the
// window's placement, when a crashed page is reloaded, and the command
// groups' tables.

#include "context/access/permission_manifest.hpp"
#include "src/shell/rules/command_tables.hpp"
#include "src/shell/rules/crash_recovery_policy.hpp"
#include "src/shell/rules/host_origin.hpp"
#include "src/shell/rules/window_placement.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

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

TEST(CommandTables, NineGroupsInRegistrationOrder) {
    std::vector<std::string_view> names;
    for (const auto& table : shell_command_tables()) names.push_back(table.name);
    EXPECT_EQ(names, (std::vector<std::string_view>{"path", "event", "window", "webview", "app", "resources", "image",
                                                    "menu", "channel"}));
    EXPECT_TRUE(implemented_commands("tray").empty());
    EXPECT_TRUE(implemented_commands("log").empty());
    EXPECT_EQ(implemented_commands("channel"), (std::set<std::string, std::less<>>{"fetch"}));
}

// A command its manifest does not name could never be granted.
TEST(CommandTables, EveryCommandIsNamedByItsGroupsManifest) {
    const ManifestMap manifests = builtin_manifests();
    for (const auto group : leading_command_groups) {
        std::set<std::string, std::less<>> named;
        for (const auto& [id, entry] : manifests.at("core:" + std::string(group)).permissions)
            named.insert(entry.commands_allow.begin(), entry.commands_allow.end());
        for (const auto& command : implemented_commands(group))
            EXPECT_TRUE(named.contains(command)) << group << "|" << command;
    }
    // What the shell leaves out on this platform.
    EXPECT_FALSE(implemented_commands("window").contains("activity_name"));
    EXPECT_FALSE(implemented_commands("window").contains("scene_identifier"));
    EXPECT_FALSE(implemented_commands("webview").contains("internal_toggle_devtools"));
}

}  // namespace
}  // namespace veltanor
