#pragma once
// Whether the title bar is dark or light, when the window names no theme of
// its own. The rule comes from the Windows host: theming from build 17763
// on; the stored light-theme value decides (0 dark, anything else light),
// else the system's own dark preference; high contrast turns dark into
// light (an unreadable high-contrast state keeps dark); the window attribute
// that carries it is 19 before build 18986 and 20 from then on.

#include <cstdint>
#include <optional>

namespace veltanor {

struct TitleBarTheme {
    bool themed = false;          // false: nothing is done, the title bar stays light
    bool dark = false;
    std::uint32_t attribute = 0;  // 19 or 20 when themed
};

struct ThemeInputs {
    std::uint32_t build = 0;
    std::optional<std::uint32_t> apps_use_light_theme;  // absent: could not be read
    bool system_prefers_dark = false;
    std::optional<bool> high_contrast;  // absent: could not be read
};

TitleBarTheme title_bar_theme(const ThemeInputs& inputs);

}  // namespace veltanor
