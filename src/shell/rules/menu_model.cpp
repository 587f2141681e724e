#include "src/shell/rules/menu_model.hpp"

#include <array>
#include <initializer_list>
#include <utility>

namespace veltanor {

namespace {

constexpr std::array<std::pair<std::string_view, MenuKind>, 6> kind_names{{
    {"Menu", MenuKind::menu},
    {"Submenu", MenuKind::submenu},
    {"MenuItem", MenuKind::item},
    {"Check", MenuKind::check},
    {"Icon", MenuKind::icon},
    {"Predefined", MenuKind::predefined},
}};

struct PredefinedName {
    std::string_view name;
    PredefinedItem item;
    std::string_view text;
};

constexpr std::array<PredefinedName, 12> predefined_names{{
    {"Separator", PredefinedItem::separator, ""},
    {"Copy", PredefinedItem::copy, "Copy"},
    {"Cut", PredefinedItem::cut, "Cut"},
    {"Paste", PredefinedItem::paste, "Paste"},
    {"SelectAll", PredefinedItem::select_all, "Select All"},
    {"Undo", PredefinedItem::undo, "Undo"},
    {"Redo", PredefinedItem::redo, "Redo"},
    {"Minimize", PredefinedItem::minimize, "Minimize"},
    {"Maximize", PredefinedItem::maximize, "Maximize"},
    {"CloseWindow", PredefinedItem::close_window, "Close Window"},
    {"Quit", PredefinedItem::quit, "Quit"},
    {"About", PredefinedItem::about, "About"},
}};

bool contains(const MenuNode& menu, const MenuNode& wanted) {
    for (const auto& item : menu.items)
        if (item.get() == &wanted || contains(*item, wanted)) return true;
    return false;
}

}  // namespace

std::optional<MenuKind> menu_kind_named(std::string_view name) {
    for (const auto& [text, kind] : kind_names)
        if (text == name) return kind;
    return std::nullopt;
}

std::string_view menu_kind_name(MenuKind kind) {
    for (const auto& [text, known] : kind_names)
        if (known == kind) return text;
    return {};
}

std::optional<PredefinedItem> predefined_item_named(std::string_view name) {
    for (const auto& entry : predefined_names)
        if (entry.name == name) return entry.item;
    return std::nullopt;
}

std::string predefined_item_names() {
    std::string names;
    for (const auto& entry : predefined_names) names += (names.empty() ? "" : ", ") + std::string(entry.name);
    return names;
}

std::string predefined_item_text(PredefinedItem item, std::string_view application_name) {
    if (item == PredefinedItem::about) return "About " + std::string(application_name);
    for (const auto& entry : predefined_names)
        if (entry.item == item) return std::string(entry.text);
    return {};
}

bool holds_items(MenuKind kind) { return kind == MenuKind::menu || kind == MenuKind::submenu; }

std::optional<std::string> insertion_problem(const MenuNode& menu, const MenuNode& item) {
    if (!holds_items(menu.kind))
        return "a " + std::string(menu_kind_name(menu.kind)) + " holds no items; only a Menu or a Submenu does";
    if (item.kind == MenuKind::menu) return std::string("a Menu cannot be an item; use a Submenu");
    if (&item == &menu || contains(item, menu)) return std::string("a menu cannot contain itself");
    return std::nullopt;
}

std::shared_ptr<MenuNode> find_menu_node(const MenuNode& menu, std::string_view id) {
    for (const auto& item : menu.items) {
        if (item->id == id) return item;
        if (auto found = find_menu_node(*item, id)) return found;
    }
    return nullptr;
}

// ---- the default menu ----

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
            made->items.push_back(node(MenuKind::predefined, new_id(), predefined_item_text(item, application_name)));
            made->items.back()->predefined = item;
        }
        return made;
    };
    using enum PredefinedItem;
    auto menu = node(MenuKind::menu, new_id(), "");
    menu->items = {
        submenu(std::string(application_name), {about, separator, quit}),
        submenu("Edit", {undo, redo, separator, cut, copy, paste, separator, select_all}),
        submenu("Window", {minimize, maximize, separator, close_window}),
    };
    return menu;
}

}  // namespace veltanor
