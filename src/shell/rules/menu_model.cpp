/*
 * Maps menu kinds and predefined items to and from their page names, and checks menu trees before
 * they are changed or shown. A node may be shared by several parents, so the walks are iterative
 * and remember the nodes they have already met. first_below searches items depth first;
 * values_from_leaves computes each node's value only after its items' values. The destructor
 * likewise releases deep trees without recursion.
 */
#include "src/shell/rules/menu_model.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace veltanor {

namespace {

// Page names for each kind, read in both directions by menu_kind_named and menu_kind_name.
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

// predefined_item_names lists the names in this order. predefined_item_text replaces About's text
// with "About <name>".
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

// The first item below `menu`, depth first in the items' order, that
// `matches`. A node already searched holds no match, so however often it is
// shared it is searched once.
template <typename Matches>
std::shared_ptr<MenuNode> first_below(const MenuNode& menu, Matches matches) {
    // The path walked so far, each with the index of its next item.
    std::vector<std::pair<const MenuNode*, std::size_t>> path{{&menu, 0}};
    // The root is marked as searched but never tested against matches, so a search never returns
    // the menu itself.
    std::unordered_set<const MenuNode*> searched{&menu};
    while (!path.empty()) {
        auto& [node, next] = path.back();
        if (next == node->items.size()) {
            path.pop_back();
            continue;
        }
        // next is advanced before any emplace_back, which may reallocate path and leave node and
        // next dangling; the loop binds them afresh each round.
        const auto& item = node->items[next++];
        // An item is tested on every visit, even when shared, but descended into only the first
        // time, which also keeps a cycle from looping.
        if (matches(*item)) return item;
        if (searched.insert(item.get()).second) path.emplace_back(item.get(), 0);
    }
    return nullptr;
}

bool contains(const MenuNode& menu, const MenuNode& wanted) {
    return first_below(menu, [&](const MenuNode& item) { return &item == &wanted; }) != nullptr;
}

// A value for `menu` and for every node below it, each worked out once by
// `value_of(node, values)` from the values of its items, which come first;
// nothing when a path runs deeper than `deepest_menu_nesting`.
template <typename ValueOf>
std::optional<std::unordered_map<const MenuNode*, std::size_t>> values_from_leaves(const MenuNode& menu,
                                                                                   ValueOf value_of) {
    std::unordered_map<const MenuNode*, std::size_t> values;
    std::vector<std::pair<const MenuNode*, std::size_t>> path{{&menu, 0}};
    while (!path.empty()) {
        auto& [node, next] = path.back();
        if (next < node->items.size()) {
            const MenuNode* item = node->items[next++].get();
            // An item that already has a value, a shared node met again, is not walked a second
            // time.
            if (values.contains(item)) continue;
            // In a cycle the same nodes keep being pushed, and none of them gets a value before
            // its items do, so this depth bound also ends the walk.
            if (path.size() > deepest_menu_nesting) return std::nullopt;
            path.emplace_back(item, 0);
            continue;
        }
        // Every item of node has a value by now, so value_of may look each one up with at.
        values[node] = value_of(*node, values);
        path.pop_back();
    }
    return values;
}

}  // namespace

// Releasing a deep chain by plain recursion would nest one destructor call per level. Instead the
// items move onto a local stack that is emptied in a loop.
MenuNode::~MenuNode() {
    std::vector<std::shared_ptr<MenuNode>> releasing = std::move(items);
    while (!releasing.empty()) {
        // When last is the only owner, its items move onto the stack before it is destroyed at the
        // end of the round. A node still owned elsewhere keeps its items for its other owners.
        std::shared_ptr<MenuNode> last = std::move(releasing.back());
        releasing.pop_back();
        // The last owner takes its items first, so it goes without any.
        if (last.use_count() == 1) {
            for (auto& item : last->items) releasing.push_back(std::move(item));
            last->items.clear();
        }
    }
}

// An exact, case-sensitive match: "Submenu" is found, "submenu" is not.
std::optional<MenuKind> menu_kind_named(std::string_view name) {
    for (const auto& [text, kind] : kind_names)
        if (text == name) return kind;
    return std::nullopt;
}

std::string_view menu_kind_name(MenuKind kind) {
    for (const auto& [text, known] : kind_names)
        if (known == kind) return text;
    // An empty view for a kind the table does not list.
    return {};
}

std::optional<PredefinedItem> predefined_item_named(std::string_view name) {
    for (const auto& entry : predefined_names)
        if (entry.name == name) return entry.item;
    return std::nullopt;
}

std::string predefined_item_names() {
    std::string names;
    // Joined with ", " in table order, from "Separator, Copy, Cut" through to "About".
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

// The checks run in this order and the first failure is the answer: the target must hold items,
// the item must not be a Menu, inserting must not make a cycle, and the nesting must stay within
// the bound.
std::optional<std::string> insertion_problem(const MenuNode& menu, const MenuNode& item) {
    if (!holds_items(menu.kind))
        return "a " + std::string(menu_kind_name(menu.kind)) + " holds no items; only a Menu or a Submenu does";
    if (item.kind == MenuKind::menu) return std::string("a Menu cannot be an item; use a Submenu");
    // contains(item, menu) is true when menu already lies below item, so inserting would put menu
    // inside itself.
    if (&item == &menu || contains(item, menu)) return std::string("a menu cannot contain itself");
    const auto below = menu_nesting(item);
    // The item brings its own levels plus one for the place it takes; a tree too deep to measure
    // counts as too deep.
    if (!below || *below + 1 > deepest_menu_nesting) return nesting_problem_text();
    return std::nullopt;
}

std::shared_ptr<MenuNode> find_menu_node(const MenuNode& menu, std::string_view id) {
    return first_below(menu, [&](const MenuNode& item) { return item.id == id; });
}

// A leaf gives 0 and each parent one more than its deepest item, so a Menu holding a Submenu of
// items gives 2.
std::optional<std::size_t> menu_nesting(const MenuNode& menu) {
    const auto levels = values_from_leaves(menu, [](const MenuNode& node, const auto& values) {
        std::size_t below = 0;
        for (const auto& item : node.items) below = std::max(below, values.at(item.get()) + 1);
        return below;
    });
    if (!levels) return std::nullopt;
    return levels->at(&menu);
}

std::optional<std::string> display_problem(const MenuNode& menu) {
    // Items shown below each node, counted once per node and capped.
    const auto shown = values_from_leaves(menu, [](const MenuNode& node, const auto& values) {
        std::size_t count = 0;
        // Each item counts as one plus what it shows: a Submenu of three items shows 3, and a Menu
        // holding it shows 4. The sum is capped one past the limit, so shared nodes met many times
        // cannot overflow it, and any count over the limit still compares greater.
        for (const auto& item : node.items)
            count = std::min(most_shown_menu_items + 1, count + 1 + values.at(item.get()));
        return count;
    });
    if (!shown) return nesting_problem_text();
    if (shown->at(&menu) > most_shown_menu_items)
        return "a shown menu holds at most " + std::to_string(most_shown_menu_items) + " items";
    return std::nullopt;
}

std::string nesting_problem_text() {
    return "menus nest at most " + std::to_string(deepest_menu_nesting) + " levels deep";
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

// Builds a Menu root of three Submenus of Predefined items, drawing ids from new_id root first,
// then each submenu before its items.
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
