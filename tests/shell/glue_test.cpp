// Rules of the shell that live beside their GTK glue: which links leave the
// window, which media requests are granted, the worker count and the icon
// checks; and that the groups' handlers are the commands their tables list.

#include "src/shell/external_links.hpp"
#include "src/shell/permissions.hpp"
#include "src/shell/shell_command_groups.hpp"
#include "src/shell/window_icon.hpp"
#include "src/shell/worker_pool.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace veltanor {
namespace {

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

TEST(CommandTables, EachGroupHandlesExactlyTheCommandsItsTableLists) {
    std::set<std::string, std::less<>> handled_groups;
    for (const auto& [group, handlers] : group_tables()) {
        handled_groups.insert(group);
        std::set<std::string, std::less<>> handled;
        for (const auto& [command, handler] : handlers) handled.insert(command);
        EXPECT_EQ(handled, implemented_commands(group)) << group;
    }
    std::set<std::string, std::less<>> listed_groups;
    for (const auto& table : shell_command_tables()) listed_groups.insert(std::string(table.name));
    EXPECT_EQ(handled_groups, listed_groups);
}

}  // namespace
}  // namespace veltanor
