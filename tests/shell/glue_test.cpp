// The shell's GTK side against its rules: the groups' handlers are the
// commands their tables list.

#include "src/shell/shell_command_groups.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace veltanor {
namespace {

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
