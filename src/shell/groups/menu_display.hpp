#pragma once
// Menus shown in GTK: as a window's menu bar above its web view, or as a
// pop-up. Widgets are made fresh from the nodes for each place a menu is
// shown, so one node may appear in several menus and windows. Activating a
// page's own item (MenuItem, Check, Icon) sends "veltanor://menu" with its id
// to the pages, a Check flipping its state first; a predefined item acts on
// the window it is shown in. Main thread only.

#include "src/shell/rules/menu_model.hpp"

#include <memory>
#include <optional>
#include <string>

namespace veltanor {

class Application;
struct AppWindow;

// ---- window menu bars ----
// A window gets its bar the first time a menu is set for it; setting another
// menu replaces the bar's contents. Bars are rebuilt from their menus after
// every change, so they always show the menus as they are.

void show_window_menu(Application& application, const AppWindow& window, std::shared_ptr<MenuNode> menu);

// After any change to a menu or item.
void refresh_menu_bars();
// The same from inside a menu's own signal, where its widgets must live on
// until the signal is over.
void refresh_menu_bars_soon();

// ---- pop-ups ----
// At the pointer or at a point of the window's content (logical pixels from
// its top left corner). The pop-up is built from the menu as it is now and
// goes away once it closes.

struct PopupPoint {
    int x = 0;
    int y = 0;
};

// Why it cannot be shown, or nothing once it is.
std::optional<std::string> popup_menu(Application& application, const AppWindow& window, const MenuNode& menu,
                                      std::optional<PopupPoint> at);

}  // namespace veltanor
