#pragma once
// Menu shortcuts as pages write them ("CmdOrCtrl+Q", "Ctrl+Shift+C", "F5"):
// modifiers, then one key, joined by "+". On this system Cmd/CmdOrCtrl mean
// Control, as the desktop's own shortcuts do; Super and Meta are the logo
// key. No GTK here: the key comes out as its GDK key name.

#include <string>
#include <string_view>
#include <variant>

namespace veltanor {

struct MenuAccelerator {
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool super = false;
    std::string key_name;  // a GDK key name: "q", "F5", "Page_Up", "plus"
};

struct AcceleratorProblem {
    std::string text;
};

std::variant<MenuAccelerator, AcceleratorProblem> parse_menu_accelerator(std::string_view text);

}  // namespace veltanor
