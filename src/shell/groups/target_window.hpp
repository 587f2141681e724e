#pragma once
// The window a window or web-view command is about: the one its "label"
// argument names, else the calling window.

#include "src/shell/application.hpp"
#include "src/shell/groups/command_group.hpp"

namespace veltanor {

const AppWindow* target_window(const CommandInvocation& call);

}  // namespace veltanor
