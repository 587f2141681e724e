#pragma once
// Menus as pages build them: a tree of nodes (menus, submenus and items)
// that the GTK side turns into widgets whenever it shows one. A node may
// stand in several menus at once; nodes are shared, and a menu never holds
// itself, directly or through its submenus. No GTK here.

#include "src/shell/rules/resource_table.hpp"

#include <cstddef>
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
    MenuNode() = default;
    MenuNode(const MenuNode&) = default;
    MenuNode& operator=(const MenuNode&) = default;
    // Lets go of its items without recursion: a page may chain submenus
    // deeper than the stack would carry.
    ~MenuNode();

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

// The most levels of items below a menu: a menu of items is one level, a
// submenu in it two. GTK nests a widget per level, and nobody opens 64
// submenus in a row.
inline constexpr std::size_t deepest_menu_nesting = 64;

// The levels of items below `menu`, or nothing when there are more than
// `deepest_menu_nesting`. Shared submenus are measured once.
std::optional<std::size_t> menu_nesting(const MenuNode& menu);

// The error text for a menu that nests too deep.
std::string nesting_problem_text();

// The most items a shown menu may have, each shared submenu counted every
// time it appears: showing makes a widget of each.
inline constexpr std::size_t most_shown_menu_items = 10000;

// Why the menu cannot be shown (too deep, or too many items once its shared
// submenus are spread out), or nothing when it can.
std::optional<std::string> display_problem(const MenuNode& menu);

// Why `item` cannot go into `menu`, or nothing when it can: a Menu is never
// an item, no menu may end up inside itself, and the item may not bring more
// than `deepest_menu_nesting` levels with it.
std::optional<std::string> insertion_problem(const MenuNode& menu, const MenuNode& item);

// The first node with this id below `menu` (its items, then theirs), depth
// first; null when there is none. Each shared node is searched once.
std::shared_ptr<MenuNode> find_menu_node(const MenuNode& menu, std::string_view id);

// The menu a desktop program usually has: one named after the program (About,
// Quit), Edit (undo, redo, cut, copy, paste, select all) and Window (minimise,
// maximise, close), all of predefined items. `new_id` names each node.
std::shared_ptr<MenuNode> default_menu(std::string_view application_name, const std::function<std::string()>& new_id);

}  // namespace veltanor
