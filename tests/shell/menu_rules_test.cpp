// Menus as pages build them, without GTK: the names pages use, which
// insertions are refused, the look-up by id, the default menu and the
// shortcuts pages write.

#include "src/shell/rules/menu_accelerator.hpp"
#include "src/shell/rules/menu_model.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace veltanor {
namespace {

// Each node is made with only its kind and id set; items hold shared pointers, so the tests below
// can put one node under several parents or in several places of one parent.
std::shared_ptr<MenuNode> node(MenuKind kind, std::string id) {
    auto made = std::make_shared<MenuNode>();
    made->kind = kind;
    made->id = std::move(id);
    return made;
}

TEST(MenuModel, KindsAndPredefinedItemsByThePagesNames) {
    // The names match by case: each of these page names gives a kind whose name reads back the
    // same, while "menu" and "" give none.
    for (const char* name : {"Menu", "Submenu", "MenuItem", "Check", "Icon", "Predefined"}) {
        const auto kind = menu_kind_named(name);
        ASSERT_TRUE(kind) << name;
        EXPECT_EQ(menu_kind_name(*kind), name);
    }
    EXPECT_FALSE(menu_kind_named("menu"));
    EXPECT_FALSE(menu_kind_named(""));
    EXPECT_EQ(predefined_item_named("SelectAll"), PredefinedItem::select_all);
    EXPECT_FALSE(predefined_item_named("Select All"));
    EXPECT_EQ(predefined_item_text(PredefinedItem::select_all, "Trainer"), "Select All");
    // The program name is used only by About, as "About Trainer"; Select All takes no name.
    EXPECT_EQ(predefined_item_text(PredefinedItem::about, "Trainer"), "About Trainer");
    EXPECT_EQ(predefined_item_names(),
              "Separator, Copy, Cut, Paste, SelectAll, Undo, Redo, Minimize, Maximize, CloseWindow, Quit, About");
}

// insertion_problem takes the holder first and the node to insert second, and gives no text when
// the insertion is allowed.
TEST(MenuModel, InsertionsThatAreRefused) {
    auto menu = node(MenuKind::menu, "menu");
    auto outer = node(MenuKind::submenu, "outer");
    auto inner = node(MenuKind::submenu, "inner");
    auto item = node(MenuKind::item, "item");
    outer->items.push_back(inner);
    EXPECT_FALSE(insertion_problem(*menu, *outer));
    EXPECT_FALSE(insertion_problem(*inner, *item));
    EXPECT_EQ(insertion_problem(*item, *inner), "a MenuItem holds no items; only a Menu or a Submenu does");
    EXPECT_EQ(insertion_problem(*outer, *menu), "a Menu cannot be an item; use a Submenu");
    EXPECT_EQ(insertion_problem(*outer, *outer), "a menu cannot contain itself");
    // inner already sits inside outer, so putting outer into inner would close a loop.
    EXPECT_EQ(insertion_problem(*inner, *outer), "a menu cannot contain itself");  // through its submenu
}

// "twice" is found as deep, under first, and not as later, which comes after first at the top:
// each branch is searched to its bottom before the next sibling.
TEST(MenuModel, FindsTheFirstNodeDepthFirst) {
    auto menu = node(MenuKind::menu, "menu");
    auto first = node(MenuKind::submenu, "first");
    auto deep = node(MenuKind::item, "twice");
    auto later = node(MenuKind::item, "twice");
    first->items.push_back(deep);
    menu->items = {first, later};
    EXPECT_EQ(find_menu_node(*menu, "twice"), deep);
    EXPECT_EQ(find_menu_node(*menu, "first"), first);
    // The root itself is not a match; only the nodes below it are.
    EXPECT_EQ(find_menu_node(*menu, "menu"), nullptr);  // only below the menu
    EXPECT_EQ(find_menu_node(*menu, "none"), nullptr);
}

// A chain deeper than any stack would carry a recursive walk, built from the
// top as the host's insertions allow, then looked through and let go.
TEST(MenuModel, ChainsOfAHundredThousandLevelsWalkedWithoutRecursion) {
    // The chain is built downwards through a raw pointer to the last submenu, as an insertion
    // under the deepest node would build it.
    auto menu = node(MenuKind::menu, "menu");
    MenuNode* deepest = menu.get();
    for (int level = 0; level < 100000; ++level) {
        deepest->items.push_back(node(MenuKind::submenu, "level"));
        deepest = deepest->items.back().get();
    }
    deepest->items.push_back(node(MenuKind::item, "bottom"));
    EXPECT_EQ(find_menu_node(*menu, "bottom"), deepest->items.back());
    EXPECT_EQ(find_menu_node(*menu, "none"), nullptr);
    // Past the bound, menu_nesting gives no count at all, and display_problem gives the nesting
    // text in its place.
    EXPECT_FALSE(menu_nesting(*menu));
    EXPECT_EQ(display_problem(*menu), "menus nest at most 64 levels deep");
    // deepest is a submenu, so this is refused for the Menu kind of menu, before any loop is
    // looked for.
    EXPECT_EQ(insertion_problem(*deepest, *menu), "a Menu cannot be an item; use a Submenu");
    auto outer = node(MenuKind::submenu, "outer");
    // outer shares menu's items, so deepest lies below outer, and inserting outer under deepest
    // would loop.
    outer->items = menu->items;
    EXPECT_EQ(insertion_problem(*deepest, *outer), "a menu cannot contain itself");
    // A fresh menu with nothing below it is still refused outer, because outer's chain alone is
    // past the bound.
    EXPECT_EQ(insertion_problem(*node(MenuKind::menu, "other"), *outer), "menus nest at most 64 levels deep");
}

// Built from the bottom: each pass wraps the chain in a new submenu, one level deeper each time,
// until the model refuses a wrap.
TEST(MenuModel, NestingIsBoundedAtInsertion) {
    auto chain = node(MenuKind::item, "leaf");
    std::size_t levels = 0;
    for (; levels < 100; ++levels) {
        auto next = node(MenuKind::submenu, "level");
        if (const auto problem = insertion_problem(*next, *chain)) {
            EXPECT_EQ(*problem, "menus nest at most 64 levels deep");
            break;
        }
        next->items.push_back(chain);
        chain = next;
    }
    // 64 wraps succeed; the 65th would make a 65th level and is refused, so the loop stops at 64,
    // well before 100.
    EXPECT_EQ(levels, deepest_menu_nesting);
    // The leaf is not counted: 64 submenus above one item give a nesting of 64, which is still
    // shown.
    EXPECT_EQ(menu_nesting(*chain), deepest_menu_nesting);
    EXPECT_FALSE(display_problem(*chain));
}

// Thirty levels, each holding the one below twice: 2^30 paths through 31
// nodes. Each walk looks at each node once; showing would make 2^31 widgets.
TEST(MenuModel, SharedSubmenusAreWalkedOnce) {
    // Level k holds the level below twice, plus the two entries that hold it, so it expands to
    // 2^(k+2) - 2 items: level 0 gives 2, level 1 gives 6, level 2 gives 14.
    auto shared = node(MenuKind::item, "leaf");
    std::vector<std::shared_ptr<MenuNode>> levels;
    for (int level = 0; level < 30; ++level) {
        auto next = node(MenuKind::submenu, "level " + std::to_string(level));
        next->items = {shared, shared};
        levels.push_back(next);
        shared = next;
    }
    auto other = node(MenuKind::submenu, "other");
    EXPECT_EQ(find_menu_node(*shared, "none"), nullptr);
    // The match is the one shared leaf object, reached through any of its paths.
    EXPECT_EQ(find_menu_node(*shared, "leaf"), levels.front()->items.front());
    EXPECT_FALSE(insertion_problem(*other, *shared));
    // levels.front() is already inside shared, so inserting shared under it would loop.
    EXPECT_EQ(insertion_problem(*levels.front(), *shared), "a menu cannot contain itself");
    // Thirty submenus above the leaf give 30, within the bound, so the refusal on the next line is
    // about size alone.
    EXPECT_EQ(menu_nesting(*shared), 30U);
    EXPECT_EQ(display_problem(*shared), "a shown menu holds at most 10000 items");
    // levels[12] would expand to 2^14 - 2 = 16382 items, over the 10000 bound.
    EXPECT_FALSE(display_problem(*levels[11]));  // 2^13 - 2 items
}

TEST(DefaultMenu, ProgramEditAndWindowOfPredefinedItems) {
    int count = 0;
    // The id maker is called once for each node made, so count ends as the number of nodes.
    const auto menu = default_menu("Trainer", [&] { return "id-" + std::to_string(++count); });
    ASSERT_EQ(menu->kind, MenuKind::menu);
    ASSERT_EQ(menu->items.size(), 3u);
    const std::vector<std::pair<std::string, std::vector<PredefinedItem>>> expected = {
        {"Trainer", {PredefinedItem::about, PredefinedItem::separator, PredefinedItem::quit}},
        {"Edit",
         {PredefinedItem::undo, PredefinedItem::redo, PredefinedItem::separator, PredefinedItem::cut,
          PredefinedItem::copy, PredefinedItem::paste, PredefinedItem::separator, PredefinedItem::select_all}},
        {"Window",
         {PredefinedItem::minimize, PredefinedItem::maximize, PredefinedItem::separator,
          PredefinedItem::close_window}},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& submenu = *menu->items[i];
        EXPECT_EQ(submenu.kind, MenuKind::submenu);
        EXPECT_EQ(submenu.text, expected[i].first);
        std::vector<PredefinedItem> items;
        for (const auto& item : submenu.items) items.push_back(item->predefined);
        EXPECT_EQ(items, expected[i].second) << submenu.text;
    }
    EXPECT_EQ(menu->items[0]->items[0]->text, "About Trainer");
    EXPECT_EQ(count, 1 + 3 + 3 + 8 + 4);  // every node has an id of its own
}

TEST(MenuAccelerator, ModifiersAndKeys) {
    struct Case {
        const char* text;
        bool control, shift, alt, super;
        const char* key;
    };
    // CmdOrCtrl and command both set control, option sets alt, and Meta sets super; letters come
    // out lower-cased, and PageUp, Space, = and Esc are renamed.
    const Case cases[] = {
        {"CmdOrCtrl+Q", true, false, false, false, "q"},
        {"Ctrl+Shift+C", true, true, false, false, "c"},
        {"command+option+7", true, false, true, false, "7"},
        {"F5", false, false, false, false, "F5"},
        {"Alt+F24", false, false, true, false, "F24"},
        {"Super+PageUp", false, false, false, true, "Page_Up"},
        {"Meta+Space", false, false, false, true, "space"},
        {"Shift+=", false, true, false, false, "equal"},
        {"Ctrl+Plus", true, false, false, false, "plus"},
        {"Ctrl+Esc", true, false, false, false, "Escape"},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_menu_accelerator(c.text);
        ASSERT_TRUE(std::holds_alternative<MenuAccelerator>(parsed)) << c.text;
        const auto& accelerator = std::get<MenuAccelerator>(parsed);
        EXPECT_EQ(accelerator.control, c.control) << c.text;
        EXPECT_EQ(accelerator.shift, c.shift) << c.text;
        EXPECT_EQ(accelerator.alt, c.alt) << c.text;
        EXPECT_EQ(accelerator.super, c.super) << c.text;
        EXPECT_EQ(accelerator.key_name, c.key) << c.text;
    }
}

TEST(MenuAccelerator, WhatIsRefused) {
    // Modifiers must come before the key, so "Q+Ctrl" reads Q as a modifier; "Ctrl++" has an empty
    // part and is not a join, while Ctrl+Plus is accepted above.
    const std::pair<const char*, const char*> cases[] = {
        {"", "the accelerator \"\" is not modifiers and a key joined by \"+\" (for example CmdOrCtrl+Q)"},
        {"Ctrl++", "the accelerator \"Ctrl++\" is not modifiers and a key joined by \"+\" (for example CmdOrCtrl+Q)"},
        {"Hyper+Q", "the accelerator \"Hyper+Q\" has an unknown modifier \"Hyper\""},
        {"Q+Ctrl", "the accelerator \"Q+Ctrl\" has an unknown modifier \"Q\""},
        {"Ctrl+F25", "the accelerator \"Ctrl+F25\" has an unknown key \"F25\""},
        {"Ctrl+F05", "the accelerator \"Ctrl+F05\" has an unknown key \"F05\""},
        {"Ctrl+Shift", "the accelerator \"Ctrl+Shift\" has an unknown key \"Shift\""},
    };
    for (const auto& [text, problem] : cases) {
        const auto parsed = parse_menu_accelerator(text);
        ASSERT_TRUE(std::holds_alternative<AcceleratorProblem>(parsed)) << text;
        EXPECT_EQ(std::get<AcceleratorProblem>(parsed).text, problem);
    }
}

}  // namespace
}  // namespace veltanor
