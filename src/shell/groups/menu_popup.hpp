#pragma once
// A menu shown as a pop-up in a window, at the pointer or at a point of the
// window's content (logical pixels from its top left corner). The pop-up is
// built from the menu as it is now and goes away once it closes.

#include "src/shell/rules/menu_model.hpp"

#include <optional>
#include <string>

namespace veltanor {

class Application;
struct AppWindow;

struct PopupPoint {
    int x = 0;
    int y = 0;
};

// Why it cannot be shown, or nothing once it is.
std::optional<std::string> popup_menu(Application& application, const AppWindow& window, const MenuNode& menu,
                                      std::optional<PopupPoint> at);

}  // namespace veltanor
