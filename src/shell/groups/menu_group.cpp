// The menu group: pages build menus out of numbered resources (menus,
// submenus and items), show one as a window's menu bar or as a pop-up, and
// hear "veltanor://menu" with an item's id when the user picks the item.
//
//   new {kind, options?}          -> {rid, id}; kind: Menu, Submenu, MenuItem,
//        Check, Icon or Predefined; options: id, text, enabled, checked,
//        accelerator, items (resource numbers), icon (an image's number),
//        item (the predefined item's name); an id is made up when none is given
//   append, prepend {rid, items}, insert {rid, items, position} -> null
//   remove {rid, item} -> null; remove_at {rid, position} -> the removed item
//   items {rid} -> [item]; get {rid, id} -> the item, or null; item: {rid, id, kind}
//   popup {rid, label?, at?: {x, y}} -> null (at the pointer without at)
//   create_default -> {rid, id}; set_as_app_menu {rid}, set_as_window_menu {rid, label?} -> null
//   text, is_enabled, is_checked {rid} -> the value
//   set_text {rid, text}, set_enabled {rid, enabled}, set_checked {rid, checked},
//   set_accelerator {rid, accelerator: text or null}, set_icon {rid, icon: image number or null} -> null
// The two macOS-only commands have no handler here.
#include "src/shell/groups/command_group.hpp"

#include "src/shell/application.hpp"
#include "src/shell/rules/menu_accelerator.hpp"
#include "src/shell/groups/menu_display.hpp"
#include "src/shell/rules/menu_model.hpp"
#include "src/shell/rules/resource_table.hpp"

#include <algorithm>

namespace veltanor {

namespace {

using json = nlohmann::json;
using Node = std::shared_ptr<MenuNode>;
using NodeOrFailure = std::variant<Node, CommandFailure>;

// Made-up ids come from one counter shared by new and create_default, so the first call gives
// "menu-1", the next "menu-2", and so on for the life of the process.
std::string new_menu_id() {
    static std::uint64_t next = 1;
    return "menu-" + std::to_string(next++);
}

// Only a non-negative whole JSON number passes the first check, so -3 or 2.5 fail here. A number
// that names an image gets its own message, which tells the page it passed the wrong kind of
// resource rather than a missing one.
NodeOrFailure node_numbered(const json& value, const std::string& argument) {
    if (!value.is_number_unsigned()) return CommandFailure{"the argument " + argument + " must be a resource number"};
    const auto rid = value.get<std::uint64_t>();
    if (auto node = shell_resources().menu_node(rid)) return node;
    if (shell_resources().image(rid))
        return CommandFailure{"resource " + std::to_string(rid) + " is an image, not a menu or menu item"};
    return CommandFailure{"resource id not found"};
}

// A missing argument gets the same message as one of the wrong type.
NodeOrFailure node_argument(const json& arguments, const char* name) {
    const auto* value = argument(arguments, name);
    if (!value) return CommandFailure{"the argument " + std::string(name) + " must be a resource number"};
    return node_numbered(*value, name);
}

// The {rid, id, kind} shape returned by remove_at, items and get.
json described(const Node& node) {
    return {{"rid", shell_resources().number_of(node)}, {"id", node->id}, {"kind", menu_kind_name(node->kind)}};
}

// The {rid, id} shape returned by new and create_default.
json created(const Node& node) { return {{"rid", shell_resources().number_of(node)}, {"id", node->id}}; }

// Used in the "has no ..." failures. A separator is named apart from other predefined items
// because it alone has no text.
std::string kind_phrase(const MenuNode& node) {
    if (node.kind == MenuKind::predefined)
        return node.predefined == PredefinedItem::separator ? "separator" : "Predefined item";
    return std::string(menu_kind_name(node.kind));
}

// What each kind has.
bool has_text(const MenuNode& n) {
    // Every kind but Menu has text, except a separator.
    return n.kind != MenuKind::menu && !(n.kind == MenuKind::predefined && n.predefined == PredefinedItem::separator);
}
// Predefined items are left out because new_node forces them enabled and they have no enabled
// setting.
bool has_enabled(const MenuNode& n) { return n.kind != MenuKind::menu && n.kind != MenuKind::predefined; }
// Only the page's own items take an accelerator; Submenu, Menu and Predefined do not.
bool has_accelerator(const MenuNode& n) {
    return n.kind == MenuKind::item || n.kind == MenuKind::check || n.kind == MenuKind::icon;
}
bool has_checked(const MenuNode& n) { return n.kind == MenuKind::check; }
bool has_icon(const MenuNode& n) { return n.kind == MenuKind::icon; }
bool has_items(const MenuNode& n) { return holds_items(n.kind); }
// For the menu-bar commands, which test the kind themselves in only_menus so the failure says that
// only a Menu can be a bar.
bool any_node(const MenuNode&) { return true; }

using NodeCommand = std::function<CommandResult(const CommandInvocation&, const Node&)>;

// A command about the node numbered by the argument rid, of a kind that has
// `what`.
CommandHandler about_node(std::string what, bool (*has)(const MenuNode&), NodeCommand run) {
    // The phrase, test and body are captured by value so the handler keeps them after the table is
    // built. The order is fixed: resolve rid, then test the kind, then run, so a body always gets
    // an existing node of a fitting kind.
    return [what = std::move(what), has, run = std::move(run)](const CommandInvocation& call) -> CommandResult {
        auto found = node_argument(call.arguments, "rid");
        if (const auto* failure = std::get_if<CommandFailure>(&found)) return *failure;
        const Node& node = std::get<Node>(found);
        if (!has(*node)) return CommandFailure{"the " + kind_phrase(*node) + " has no " + what};
        return run(call, node);
    };
}

// The member pointer lets one handler read either enabled or checked; the bool becomes the
// command's result.
CommandHandler read_flag(std::string what, bool (*has)(const MenuNode&), bool MenuNode::*flag) {
    return about_node(std::move(what), has, [flag](const CommandInvocation&, const Node& node) -> CommandResult {
        return node.get()->*flag;
    });
}

// The argument name and the phrase differ: set_checked reads "checked" but fails with "has no
// checked state".
CommandHandler write_flag(const char* argument, std::string what, bool (*has)(const MenuNode&), bool MenuNode::*flag) {
    return about_node(std::move(what), has,
                      [argument, flag](const CommandInvocation& call, const Node& node) -> CommandResult {
                          // Anything but a JSON boolean gives no value and the node is left
                          // unchanged.
                          const auto value = flag_argument(call.arguments, argument);
                          if (!value)
                              return CommandFailure{"the argument " + std::string(argument) + " must be true or false"};
                          node.get()->*flag = *value;
                          // Bars are rebuilt after every change so a shown menu bar shows the new
                          // state.
                          refresh_menu_bars();
                          return nullptr;
                      });
}

// Only the parse failure is kept; the parsed form is dropped and the node stores the accelerator
// text as the page gave it.
std::optional<std::string> accelerator_problem(const std::string& text) {
    const auto parsed = parse_menu_accelerator(text);
    if (const auto* problem = std::get_if<AcceleratorProblem>(&parsed)) return problem->text;
    return std::nullopt;
}

// An icon from an image resource's pixels, or none for null.
std::variant<std::optional<ImageResource>, CommandFailure> icon_from(const json& value, const std::string& argument) {
    // Null means no icon and clears it; it is not a failure.
    if (value.is_null()) return std::optional<ImageResource>{};
    if (!value.is_number_unsigned())
        return CommandFailure{"the " + argument + " must be an image's resource number or null"};
    // The node keeps its own ImageResource value, copied from the image resource found under that
    // number.
    const ImageResource* image = shell_resources().image(value.get<std::uint64_t>());
    if (!image) return CommandFailure{"the " + argument + " names no image resource"};
    return std::optional<ImageResource>{*image};
}

// The nodes numbered in `list`, each checked to fit into `menu`.
std::variant<std::vector<Node>, CommandFailure> items_for(const MenuNode& menu, const json& list) {
    // All entries are resolved and checked before the caller adds any, so one bad number leaves
    // the menu as it was.
    if (!list.is_array()) return CommandFailure{"the items must be a list of resource numbers"};
    std::vector<Node> nodes;
    for (const auto& value : list) {
        auto found = node_numbered(value, "items");
        if (const auto* failure = std::get_if<CommandFailure>(&found)) return *failure;
        // Each node is judged against the menu as it is before this insertion.
        if (auto problem = insertion_problem(menu, *std::get<Node>(found))) return CommandFailure{*problem};
        nodes.push_back(std::get<Node>(found));
    }
    return nodes;
}

// The caller ensures position is at most the item count; append, prepend and insert_items_at each
// keep that rule.
CommandResult insert_items(MenuNode& menu, const json& arguments, std::size_t position) {
    const auto* items = argument(arguments, "items");
    if (!items) return CommandFailure{"the argument items must be a list of resource numbers"};
    auto nodes = items_for(menu, *items);
    if (const auto* failure = std::get_if<CommandFailure>(&nodes)) return *failure;
    const auto& adding = std::get<std::vector<Node>>(nodes);
    // The items go in as a block before the item at position: adding [X, Y] at 1 to [A, B] gives
    // [A, X, Y, B].
    menu.items.insert(menu.items.begin() + static_cast<std::ptrdiff_t>(position), adding.begin(), adding.end());
    refresh_menu_bars();
    return nullptr;
}

// The argument position, at most `last`.
std::variant<std::size_t, CommandFailure> position_argument(const json& arguments, std::size_t last) {
    // The bound is inclusive. insert passes the item count so the end is allowed, and remove_at
    // passes count minus one: with three items insert takes 0 to 3 and remove_at 0 to 2.
    const auto position = number_argument(arguments, "position");
    if (!position) return CommandFailure{"the argument position must be a whole number from 0"};
    if (*position > last)
        return CommandFailure{"position " + std::to_string(*position) + " is past the end of the menu (" +
                              std::to_string(last) + " at the most)"};
    return static_cast<std::size_t>(*position);
}

// Types are checked before new_node reads anything, since json::value and get throw on a value of
// the wrong type.
std::optional<std::string> options_problem(const json& options) {
    if (!options.is_object()) return "the argument options must be an object";
    // Each key is tested with contains first; const operator[] on a missing key is not defined
    // behaviour.
    for (const char* name : {"id", "text", "item"})
        if (options.contains(name) && !options[name].is_string())
            return "the option " + std::string(name) + " must be a text";
    for (const char* name : {"enabled", "checked"})
        if (options.contains(name) && !options[name].is_boolean())
            return "the option " + std::string(name) + " must be true or false";
    if (options.contains("accelerator") && !options["accelerator"].is_string() && !options["accelerator"].is_null())
        return "the option accelerator must be a text or null";
    // Only a text accelerator is parsed; null means none and needs no check.
    if (options.contains("accelerator") && options["accelerator"].is_string())
        return accelerator_problem(options["accelerator"].get<std::string>());
    return std::nullopt;
}

CommandResult new_node(const CommandInvocation& call) {
    const auto& a = call.arguments;
    const auto* kind_name = text_argument(a, "kind");
    // A missing kind and an unknown name both give the same failure.
    const auto named = kind_name ? menu_kind_named(*kind_name) : std::nullopt;
    if (!named)
        return CommandFailure{"the argument kind must be one of Menu, Submenu, MenuItem, Check, Icon, Predefined"};
    // A plain value from here on: gcc 12 at -Os wrongly finds the optional's value uninitialised.
    const MenuKind kind = named.value();
    const auto* given_options = argument(a, "options");
    // Options that are absent or null count as an empty object, so every default below applies.
    const json options = given_options && !given_options->is_null() ? *given_options : json::object();
    if (auto problem = options_problem(options)) return CommandFailure{*problem};

    auto node = std::make_shared<MenuNode>();
    node->kind = kind;
    // An id is made up only when none is given; a given empty text is kept as the id.
    node->id = options.contains("id") ? options["id"].get<std::string>() : new_menu_id();
    node->text = options.value("text", "");
    node->enabled = options.value("enabled", true);
    node->checked = options.value("checked", false);
    // A null accelerator leaves the node's default.
    if (options.contains("accelerator") && options["accelerator"].is_string())
        node->accelerator = options["accelerator"].get<std::string>();
    if (kind == MenuKind::predefined) {
        // A predefined node without an item option looks up the empty name, which the list of
        // names in the failure then helps to correct.
        const auto item = predefined_item_named(options.value("item", ""));
        if (!item) return CommandFailure{"the option item must name a predefined item: " + predefined_item_names()};
        node->predefined = *item;
        // Set after the general options, so even "enabled": false is overridden.
        node->enabled = true;  // predefined items are always enabled
        // The default text comes from the item and the application's package name; an explicit
        // text, even an empty one, wins.
        if (!options.contains("text"))
            node->text = predefined_item_text(*item, call.application.context().package_metadata.name);
    }
    if (options.contains("icon")) {
        auto icon = icon_from(options["icon"], "option icon");
        if (const auto* failure = std::get_if<CommandFailure>(&icon)) return *failure;
        node->icon = std::get<std::optional<ImageResource>>(icon);
    }
    // The kind is already set, so each listed item is judged against the new node's own kind.
    if (options.contains("items")) {
        auto nodes = items_for(*node, options["items"]);
        if (const auto* failure = std::get_if<CommandFailure>(&nodes)) return *failure;
        node->items = std::get<std::vector<Node>>(nodes);
    }
    // Any failure above returns before this point, so no {rid, id} is handed out for a node that
    // failed its options.
    return created(node);
}

std::optional<std::string> only_menus(const MenuNode& node) {
    if (node.kind == MenuKind::menu) return std::nullopt;
    return "only a Menu can be a menu bar; this is a " + kind_phrase(node);
}

// ---- the commands about one node ----

CommandResult append_items(const CommandInvocation& call, const Node& menu) {
    // Appending uses the current item count as the position, which is always within range.
    return insert_items(*menu, call.arguments, menu->items.size());
}

CommandResult prepend_items(const CommandInvocation& call, const Node& menu) {
    return insert_items(*menu, call.arguments, 0);
}

CommandResult insert_items_at(const CommandInvocation& call, const Node& menu) {
    // The position is checked against the count before the items are resolved, so an out-of-range
    // insert fails without looking at items.
    auto position = position_argument(call.arguments, menu->items.size());
    if (const auto* failure = std::get_if<CommandFailure>(&position)) return *failure;
    return insert_items(*menu, call.arguments, std::get<std::size_t>(position));
}

CommandResult remove_item(const CommandInvocation& call, const Node& menu) {
    auto item = node_argument(call.arguments, "item");
    if (const auto* failure = std::get_if<CommandFailure>(&item)) return *failure;
    // Items are matched by node identity, not by id, and only the first match is taken out. The
    // removed node stays a resource and can be added again.
    const auto found = std::find(menu->items.begin(), menu->items.end(), std::get<Node>(item));
    if (found == menu->items.end()) return CommandFailure{"the item is not in this menu"};
    menu->items.erase(found);
    refresh_menu_bars();
    return nullptr;
}

CommandResult remove_item_at(const CommandInvocation& call, const Node& menu) {
    // Tested first because the count minus one would wrap around to the largest size_t on an empty
    // menu, letting any position pass.
    if (menu->items.empty()) return CommandFailure{"the menu has no items"};
    auto position = position_argument(call.arguments, menu->items.size() - 1);
    if (const auto* failure = std::get_if<CommandFailure>(&position)) return *failure;
    const auto at = menu->items.begin() + static_cast<std::ptrdiff_t>(std::get<std::size_t>(position));
    // Copied before erase so the node is still held when described reads it after the menu lets go
    // of it.
    const Node removed = *at;
    menu->items.erase(at);
    refresh_menu_bars();
    return described(removed);
}

CommandResult list_items(const CommandInvocation&, const Node& menu) {
    json list = json::array();
    // In the menu's own order.
    for (const auto& item : menu->items) list.push_back(described(item));
    return list;
}

CommandResult get_item(const CommandInvocation& call, const Node& menu) {
    const auto* id = text_argument(call.arguments, "id");
    if (!id) return CommandFailure{"the argument id must be a text"};
    // A missing id gives null, not a failure, unlike a bad argument.
    const auto found = find_menu_node(*menu, *id);
    return found ? described(found) : json(nullptr);
}

CommandResult show_popup(const CommandInvocation& call, const Node& menu) {
    std::optional<PopupPoint> at;
    const auto* point = argument(call.arguments, "at");
    // Without at, or with at null, the pop-up opens at the pointer.
    if (point && !point->is_null()) {
        const auto x = coordinate_argument(*point, "x");
        const auto y = coordinate_argument(*point, "y");
        if (!x || !y) return CommandFailure{"the argument at must be a point {x, y}"};
        // A point is in logical pixels from the content's top left corner.
        at = PopupPoint{static_cast<int>(*x), static_cast<int>(*y)};
    }
    // The point is checked before the menu and the window, so a bad point fails first.
    if (auto problem = display_problem(*menu)) return CommandFailure{*problem};
    const AppWindow* window = target_window(call);
    if (!window) return CommandFailure{"window not found"};
    if (auto problem = popup_menu(call.application, *window, *menu, at)) return CommandFailure{*problem};
    return nullptr;
}

CommandResult set_window_menu(const CommandInvocation& call, const Node& menu) {
    // Menu-bar commands accept any kind in about_node, so the kind is tested here.
    if (auto problem = only_menus(*menu)) return CommandFailure{*problem};
    if (auto problem = display_problem(*menu)) return CommandFailure{*problem};
    const AppWindow* window = target_window(call);
    if (!window) return CommandFailure{"window not found"};
    show_window_menu(call.application, *window, menu);
    return nullptr;
}

CommandResult set_app_menu(const CommandInvocation& call, const Node& menu) {
    if (auto problem = only_menus(*menu)) return CommandFailure{*problem};
    if (auto problem = display_problem(*menu)) return CommandFailure{*problem};
    // This covers the windows open now, each getting a bar built from the same node; a later
    // change to it shows in all of them through refresh_menu_bars.
    for (const auto& [label, window] : call.application.windows()) show_window_menu(call.application, window, menu);
    return nullptr;
}

CommandResult read_text(const CommandInvocation&, const Node& node) { return node->text; }

CommandResult write_text(const CommandInvocation& call, const Node& node) {
    const auto* text = text_argument(call.arguments, "text");
    if (!text) return CommandFailure{"the argument text must be a text"};
    node->text = *text;
    refresh_menu_bars();
    return nullptr;
}

CommandResult write_accelerator(const CommandInvocation& call, const Node& node) {
    const auto* accelerator = argument(call.arguments, "accelerator");
    if (!accelerator || (!accelerator->is_string() && !accelerator->is_null()))
        return CommandFailure{"the argument accelerator must be a text or null"};
    // Null is stored as empty text, meaning no accelerator; only a text value goes to the parser.
    std::string text = accelerator->is_null() ? "" : accelerator->get<std::string>();
    if (accelerator->is_string())
        if (auto problem = accelerator_problem(text)) return CommandFailure{*problem};
    node->accelerator = std::move(text);
    refresh_menu_bars();
    return nullptr;
}

CommandResult write_icon(const CommandInvocation& call, const Node& node) {
    const auto* given = argument(call.arguments, "icon");
    if (!given) return CommandFailure{"the argument icon must be an image's resource number or null"};
    // Null clears the icon and an image number sets it; icon_from checks which.
    auto icon = icon_from(*given, "argument icon");
    if (const auto* failure = std::get_if<CommandFailure>(&icon)) return *failure;
    node->icon = std::get<std::optional<ImageResource>>(icon);
    refresh_menu_bars();
    return nullptr;
}

}  // namespace

// Each command takes its rid through about_node, which gives one shared shape for the missing,
// wrong-kind and not-found failures.
CommandTable menu_group() {
    return {
        {"new", new_node},
        {"create_default",
         [](const CommandInvocation& call) -> CommandResult {
             // The default menu's nodes get made-up ids from the same counter as new, so they
             // cannot clash with other made-up ids.
             return created(default_menu(call.application.context().package_metadata.name, new_menu_id));
         }},
        {"append", about_node("items", has_items, append_items)},
        {"prepend", about_node("items", has_items, prepend_items)},
        {"insert", about_node("items", has_items, insert_items_at)},
        {"remove", about_node("items", has_items, remove_item)},
        {"remove_at", about_node("items", has_items, remove_item_at)},
        {"items", about_node("items", has_items, list_items)},
        {"get", about_node("items", has_items, get_item)},
        {"popup", about_node("items", has_items, show_popup)},
        {"set_as_window_menu", about_node("", any_node, set_window_menu)},
        {"set_as_app_menu", about_node("", any_node, set_app_menu)},
        {"text", about_node("text", has_text, read_text)},
        {"set_text", about_node("text", has_text, write_text)},
        {"is_enabled", read_flag("enabled state", has_enabled, &MenuNode::enabled)},
        {"set_enabled", write_flag("enabled", "enabled state", has_enabled, &MenuNode::enabled)},
        {"is_checked", read_flag("checked state", has_checked, &MenuNode::checked)},
        {"set_checked", write_flag("checked", "checked state", has_checked, &MenuNode::checked)},
        {"set_accelerator", about_node("accelerator", has_accelerator, write_accelerator)},
        {"set_icon", about_node("icon", has_icon, write_icon)},
    };
}

}  // namespace veltanor
