// The title-bar theme rule as one table: build, stored light-theme value,
// system preference, high contrast.

#include "src/shell/rules/title_bar_theme.hpp"

#include <gtest/gtest.h>

namespace veltanor {
namespace {

TEST(TitleBarTheme, RuleTable) {
    constexpr std::optional<std::uint32_t> absent;
    constexpr std::optional<bool> unreadable;
    const struct {
        ThemeInputs inputs;
        TitleBarTheme expected;
    } cases[] = {
        // Before build 17763 nothing is done, whatever is asked.
        {{17762, 0u, true, false}, {false, false, 0}},
        {{10240, absent, true, unreadable}, {false, false, 0}},
        // Builds 17763 to 18985 use attribute 19, from 18986 on attribute 20.
        {{17763, 0u, false, false}, {true, true, 19}},
        {{18985, 1u, true, false}, {true, false, 19}},
        {{18986, 0u, false, false}, {true, true, 20}},
        {{22631, 1u, false, false}, {true, false, 20}},
        // Any value but 0 asks for light.
        {{22631, 7u, true, false}, {true, false, 20}},
        // Absent: the system's own preference decides.
        {{22631, absent, true, false}, {true, true, 20}},
        {{22631, absent, false, false}, {true, false, 20}},
        {{17763, absent, true, false}, {true, true, 19}},
        // High contrast turns dark into light; unreadable keeps dark.
        {{22631, 0u, false, true}, {true, false, 20}},
        {{22631, absent, true, true}, {true, false, 20}},
        {{22631, 0u, false, unreadable}, {true, true, 20}},
        {{22631, absent, true, unreadable}, {true, true, 20}},
        {{22631, 1u, false, true}, {true, false, 20}},
        {{18985, 0u, false, true}, {true, false, 19}},
    };
    for (const auto& c : cases) {
        const auto theme = title_bar_theme(c.inputs);
        const auto where = ::testing::Message() << "build " << c.inputs.build << ", value "
                                                << (c.inputs.apps_use_light_theme ? std::to_string(*c.inputs.apps_use_light_theme) : "absent")
                                                << ", system dark " << c.inputs.system_prefers_dark << ", contrast "
                                                << (c.inputs.high_contrast ? std::to_string(*c.inputs.high_contrast) : "unreadable");
        EXPECT_EQ(theme.themed, c.expected.themed) << where;
        EXPECT_EQ(theme.dark, c.expected.dark) << where;
        EXPECT_EQ(theme.attribute, c.expected.attribute) << where;
    }
}

}  // namespace
}  // namespace veltanor
