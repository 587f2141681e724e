/*
 * Applies the host's theming rule in order: build, stored theme, high contrast, then the attribute
 * number.
 */
#include "src/shell/rules/title_bar_theme.hpp"

namespace veltanor {

namespace {
constexpr std::uint32_t first_themed_build = 17763;
constexpr std::uint32_t first_build_with_attribute_20 = 18986;
}  // namespace

TitleBarTheme title_bar_theme(const ThemeInputs& inputs) {
    if (inputs.build < first_themed_build) return {};
    // A stored 0 gives dark and any other stored value light; the system preference decides only
    // when the stored value is unreadable.
    bool dark = inputs.apps_use_light_theme ? *inputs.apps_use_light_theme == 0 : inputs.system_prefers_dark;
    if (dark && inputs.high_contrast.value_or(false)) dark = false;
    return {true, dark, inputs.build < first_build_with_attribute_20 ? 19u : 20u};
}

}  // namespace veltanor
