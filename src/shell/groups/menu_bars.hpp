#pragma once
// Menus shown as a window's menu bar, above its web view. A window gets its
// bar the first time a menu is set for it; setting another menu replaces the
// bar's contents. Bars are rebuilt from their menus after every change, so
// they always show the menus as they are. Main thread only.

#include "src/shell/rules/menu_model.hpp"

#include <memory>

namespace veltanor {

class Application;
struct AppWindow;

void show_window_menu(Application& application, const AppWindow& window, std::shared_ptr<MenuNode> menu);

// After any change to a menu or item.
void refresh_menu_bars();
// The same from inside a menu's own signal, where its widgets must live on
// until the signal is over.
void refresh_menu_bars_soon();

}  // namespace veltanor
