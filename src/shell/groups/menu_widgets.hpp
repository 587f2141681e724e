#pragma once
// GTK widgets for menu nodes, made fresh for each place a menu is shown, so
// that one node may appear in several menus and windows. Activating a page's
// own item (MenuItem, Check, Icon) sends "veltanor://menu" with its id to the
// pages, a Check flipping its state first; a predefined item acts on the
// window it is shown in. Main thread only.

#include "src/shell/rules/menu_model.hpp"

#include <string>

typedef struct _GtkAccelGroup GtkAccelGroup;
typedef struct _GtkMenuShell GtkMenuShell;

namespace veltanor {

class Application;

struct MenuPlace {
    Application& application;
    std::string window_label;
    // Where shortcuts are bound (a window's menu bar); null for a popup,
    // which only shows them.
    GtkAccelGroup* accelerators = nullptr;
};

// Adds widgets for the menu's items to `shell` (a menu bar or a menu).
void fill_menu_shell(GtkMenuShell* shell, const MenuNode& menu, const MenuPlace& place);

}  // namespace veltanor
