/*
 * Builds a fresh tree on each call: a Menu root holding three Submenus of Predefined items, each
 * item's text taken from predefined_item_text. new_id is called once per node, root first, then
 * each submenu before its own items, so ids follow depth-first order.
 */
#include "src/shell/rules/menu_default.hpp"

#include <initializer_list>

namespace veltanor {

namespace {

std::shared_ptr<MenuNode> node(MenuKind kind, std::string id, std::string text) {
    auto made = std::make_shared<MenuNode>();
    made->kind = kind;
    made->id = std::move(id);
    made->text = std::move(text);
    return made;
}

}  // namespace

std::shared_ptr<MenuNode> default_menu(std::string_view application_name, const std::function<std::string()>& new_id) {
    const auto submenu = [&](std::string text, std::initializer_list<PredefinedItem> items) {
        auto made = node(MenuKind::submenu, new_id(), std::move(text));
        for (const auto item : items) {
            // The About item's text carries the application name, giving "About Atlas" for
            // "Atlas"; separators get an empty text.
            made->items.push_back(node(MenuKind::predefined, new_id(), predefined_item_text(item, application_name)));
            made->items.back()->predefined = item;
        }
        return made;
    };
    using enum PredefinedItem;
    // The root is a Menu with empty text, and it takes the first id before any submenu is made.
    auto menu = node(MenuKind::menu, new_id(), "");
    menu->items = {
        submenu(std::string(application_name), {about, separator, quit}),
        submenu("Edit", {undo, redo, separator, cut, copy, paste, separator, select_all}),
        submenu("Window", {minimize, maximize, separator, close_window}),
    };
    return menu;
}

}  // namespace veltanor
