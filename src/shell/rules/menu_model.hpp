#pragma once
// Menus as pages build them: a tree of nodes (menus, submenus and items)
// that the GTK side turns into widgets whenever it shows one. A node may
// stand in several menus at once; nodes are shared, and a menu never holds
// itself, directly or through its submenus. No GTK here.

#include "src/shell/rules/resource_table.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltanor {

enum class MenuKind { menu, submenu, item, check, icon, predefined };

// The standard items that act on the window or its page by themselves.
enum class PredefinedItem {
    separator,
    copy,
    cut,
    paste,
    select_all,
    undo,
    redo,
    minimize,
    maximize,
    close_window,
    quit,
    about
};

struct MenuNode {
    MenuKind kind = MenuKind::item;
    std::string id;
    std::string text;
    bool enabled = true;
    bool checked = false;
    std::string accelerator;  // as the page gave it; empty: none
    std::optional<ImageResource> icon;
    PredefinedItem predefined = PredefinedItem::separator;
    std::vector<std::shared_ptr<MenuNode>> items;  // of a menu or submenu
};

// The kinds by the names pages use: "Menu", "Submenu", "MenuItem", "Check",
// "Icon", "Predefined".
std::optional<MenuKind> menu_kind_named(std::string_view name);
std::string_view menu_kind_name(MenuKind kind);

// The predefined items by the names pages use ("Copy", "SelectAll", ...).
std::optional<PredefinedItem> predefined_item_named(std::string_view name);
std::string predefined_item_names();  // for error texts
// The item's text when the page gives none; About names the application.
std::string predefined_item_text(PredefinedItem item, std::string_view application_name);

bool holds_items(MenuKind kind);  // menus and submenus

// Why `item` cannot go into `menu`, or nothing when it can: a Menu is never
// an item, and no menu may end up inside itself.
std::optional<std::string> insertion_problem(const MenuNode& menu, const MenuNode& item);

// The first node with this id below `menu` (its items, then theirs), depth
// first; null when there is none.
std::shared_ptr<MenuNode> find_menu_node(const MenuNode& menu, std::string_view id);

// The menu a desktop program usually has: one named after the program (About,
// Quit), Edit (undo, redo, cut, copy, paste, select all) and Window (minimise,
// maximise, close), all of predefined items. `new_id` names each node.
std::shared_ptr<MenuNode> default_menu(std::string_view application_name, const std::function<std::string()>& new_id);

}  // namespace veltanor
