#pragma once
// The menu a desktop program usually has: one named after the program (About,
// Quit), Edit (undo, redo, cut, copy, paste, select all) and Window (minimise,
// maximise, close), all of predefined items. `new_id` names each node.

#include "src/shell/rules/menu_model.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace veltanor {

std::shared_ptr<MenuNode> default_menu(std::string_view application_name, const std::function<std::string()>& new_id);

}  // namespace veltanor
