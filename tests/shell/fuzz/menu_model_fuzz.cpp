// Menus as a hostile page could build them, and shortcut texts, through the
// menu model and the accelerator parser: a program of byte-coded steps makes
// nodes, inserts them where the model allows, chains them deep from the top
// or the bottom, and looks through them. Nothing may crash, recurse past the
// stack or take exponential time, and the model's answers must agree.
//
// Input: steps of 3 bytes (operation, a, b); after a 0xff byte the rest is a
// shortcut text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/shell/rules/menu_accelerator.hpp"
#include "src/shell/rules/menu_model.hpp"

namespace {

using namespace veltanor;

void require(bool condition) {
    if (!condition) std::abort();
}

std::shared_ptr<MenuNode> made(MenuKind kind, std::string id) {
    auto node = std::make_shared<MenuNode>();
    node->kind = kind;
    node->id = std::move(id);
    return node;
}

void check_accelerator(std::string_view text) {
    const auto parsed = parse_menu_accelerator(text);
    if (const auto* accelerator = std::get_if<MenuAccelerator>(&parsed))
        require(!accelerator->key_name.empty());
    else
        require(!std::get<AcceleratorProblem>(parsed).text.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::shared_ptr<MenuNode>> nodes{made(MenuKind::menu, "root")};
    std::size_t chained = 0;  // nodes made by chains, kept within memory
    std::size_t at = 0;
    for (; at + 3 <= size && data[at] != 0xff; at += 3) {
        const std::uint8_t operation = data[at];
        auto& a = nodes[data[at + 1] % nodes.size()];
        auto& b = nodes[data[at + 2] % nodes.size()];
        switch (operation % 7) {
            case 0:  // a new node of any kind
                if (nodes.size() < 512)
                    nodes.push_back(made(static_cast<MenuKind>(data[at + 1] % 6), std::to_string(data[at + 2] % 16)));
                break;
            case 1: {  // a into b, when the model allows it
                if (insertion_problem(*b, *a)) break;
                b->items.insert(b->items.begin() + static_cast<std::ptrdiff_t>(data[at + 2] % (b->items.size() + 1)),
                                a);
                require(insertion_problem(*a, *b).has_value());  // b is in a's way now: no loop
                break;
            }
            case 2: {  // a chain below a, from the top, as deep as b says
                MenuNode* deepest = a.get();
                if (!holds_items(deepest->kind)) break;
                for (int level = 0; level < 64 * (data[at + 2] % 8 + 1) && chained < 200000; ++level, ++chained) {
                    deepest->items.push_back(made(MenuKind::submenu, "chain"));
                    deepest = deepest->items.back().get();
                }
                break;
            }
            case 3: {  // b shared twice in a new submenu: doubling
                auto doubled = made(MenuKind::submenu, "doubled");
                if (!insertion_problem(*doubled, *b)) doubled->items = {b, b};
                if (nodes.size() < 512) nodes.push_back(doubled);
                break;
            }
            case 4: {  // look-up
                const std::string id = std::to_string(data[at + 2] % 16);
                if (const auto found = find_menu_node(*a, id)) require(found->id == id);
                break;
            }
            case 5: {  // measures agree
                const auto nesting = menu_nesting(*a);
                const auto problem = display_problem(*a);
                if (!nesting) require(problem == nesting_problem_text());
                if (nesting) require(*nesting <= deepest_menu_nesting);
                break;
            }
            case 6:  // an item out
                if (!b->items.empty()) b->items.erase(b->items.begin() + data[at + 1] % b->items.size());
                break;
        }
    }
    if (at < size && data[at] == 0xff)
        check_accelerator(std::string_view(reinterpret_cast<const char*>(data) + at + 1, size - at - 1));
    return 0;
}
